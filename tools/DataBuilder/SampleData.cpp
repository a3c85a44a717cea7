#include "tools/DataBuilder/SampleData.h"

#include "tools/DataBuilder/Runs/SampleAccount.h"
#include "tools/DataBuilder/Effects/SampleBeams.h"
#include "tools/DataBuilder/World/SampleCameraSettings.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"
#include "tools/DataBuilder/World/SamplePrecipitation.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/UI/SampleGameTables.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataBuilder/World/SampleSky.h"
#include "tools/DataBuilder/Sound/SampleSounds.h"
#include "tools/DataBuilder/UI/SampleTextsAndTables.h"
#include "tools/DataBuilder/Effects/SampleEffectTables.h"
#include "tools/DataBuilder/Effects/SampleEffects.h"
#include "tools/DataBuilder/Effects/SampleEffectTextures.h"
#include "tools/DataBuilder/Effects/SamplePrimitiveTextures.h"
#include "tools/DataBuilder/World/SampleTextures.h"
#include "tools/DataBuilder/UI/SampleUI.h"
#include "tools/DataBuilder/Runs/SampleWebReply.h"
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
