#include "tools/DataBuilder/SampleData.h"

#include "tools/DataBuilder/SampleAccount.h"
#include "tools/DataBuilder/SampleBeams.h"
#include "tools/DataBuilder/SampleCameraSettings.h"
#include "tools/DataBuilder/SampleModels.h"
#include "tools/DataBuilder/SampleMotions.h"
#include "tools/DataBuilder/SamplePrecipitation.h"
#include "tools/DataBuilder/SampleField.h"
#include "tools/DataBuilder/SampleGameTables.h"
#include "tools/DataBuilder/SampleReplay.h"
#include "tools/DataBuilder/SampleShaders.h"
#include "tools/DataBuilder/SampleSky.h"
#include "tools/DataBuilder/SampleSounds.h"
#include "tools/DataBuilder/SampleTextsAndTables.h"
#include "tools/DataBuilder/SampleEffectTables.h"
#include "tools/DataBuilder/SampleEffects.h"
#include "tools/DataBuilder/SampleEffectTextures.h"
#include "tools/DataBuilder/SamplePrimitiveTextures.h"
#include "tools/DataBuilder/SampleTextures.h"
#include "tools/DataBuilder/SampleUI.h"
#include "tools/DataBuilder/SampleWebReply.h"
#include "tools/DataWriters/DataFolderWriter.h"

namespace tools {

bool BuildSampleData(const std::string& root, std::string& error)
{
    // Every content function adds its files to this one writer (one line each below);
    // Finish then writes the packs, all six index tables and archive 6's loose files.
    CDataFolderWriter writer(root);
    AddSampleReplay(writer);
    AddSampleTextsAndTables(writer);
    AddSampleAccount(writer);
    AddSampleTextures(writer);
    AddSampleEffectTextures(writer);
    AddSamplePrimitiveTextures(writer);
    AddSampleEffectTables(writer);
    AddSampleEffects(writer);
    AddSampleUI(writer);
    AddSampleCameraSettings(writer);
    AddSampleModels(writer);
    AddSampleMotions(writer);
    AddSampleShaders(writer);
    AddSampleSounds(writer);
    AddSampleField(writer);
    AddSampleGameTables(writer);
    AddSampleSky(writer);
    AddSamplePrecipitationTextures(writer);
    AddSampleBeamTexture(writer);
    // Last: the preload list names files the others added.
    AddSamplePreloadList(writer);

    if (!writer.Finish(error))
        return false;
    // Beside the data files: the web server's reply of the login-flow tests.
    return WriteSampleWebReplyFile(root, error);
}

} // namespace tools
