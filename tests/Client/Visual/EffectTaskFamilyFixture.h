#pragma once
// A real effect-command task with the program's families over fake engine access and fake
// actors: every definition named is on an effect file of its own index (so the file names it),
// categories 1 to 5 count on counters 0, 4, 5, 1 and 3.
#include "EffectActorFakes.h"
#include "EffectTaskSupport.h"

#include "Client/Data/UserOptions.h"
#include "Client/Visual/Effects/GameEffectFamilies.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace effect_test {

class CEffectFamilyTest : public ::testing::Test {
protected:
    void StartTask(std::initializer_list<uint32_t> definitions)
    {
        std::vector<tools::S_EFFECT_DEFINITION_DESC> defs;
        for (uint32_t id : definitions) {
            tools::S_EFFECT_DEFINITION_DESC d;
            d.nId = id;
            d.nFileIndex = static_cast<uint16_t>(id);
            d.nPriority = 10;
            defs.push_back(d);
        }
        m_Files.files[kEffectDefinitionFileId] = tools::BuildEffectDefinitionTable(defs);
        m_Files.files[kEffectSetFileId] = tools::BuildEffectSetTable({});
        m_Files.files[kEffectGroupFileId] = tools::BuildEffectGroupTable({});
        // No keys: every lookup answers the one fallback point (bone 0).
        m_Files.files[kAttachmentPointFileId] = tools::BuildAttachmentPointMap({});
        m_Files.files[kEffectCategoryFileId] = tools::BuildEffectCategoryTable(
            {{0, 0, 100}, {4, 0, 100}, {5, 0, 100}, {1, 0, 100}, {3, 0, 100}});
        m_nSavedEffects = g_UserOptions.OptionBytes[kEffectsOptionByte];
        g_UserOptions.OptionBytes[kEffectsOptionByte] = 1;
        m_Families.SetActors(&m_Actors);
        m_Families.SetTask(&m_Task);
        m_Task.SetFileDataManager(&m_Files);
        m_Task.SetSounds(&m_Sounds);
        m_Task.SetGraphics(&m_Graphics);
        m_Task.SetAttachments(&m_Actors);
        m_Task.SetFamilies(&m_Families);
        m_bStarted = true;
        ASSERT_EQ(1, m_Task.Reset());
    }
    void TearDown() override
    {
        if (!m_bStarted)
            return;
        m_Task.OnDestroy();
        g_UserOptions.OptionBytes[kEffectsOptionByte] = m_nSavedEffects;
    }

    CMemoryFiles m_Files;
    CFakeSounds m_Sounds;
    CFakeEffectGraphics m_Graphics;
    CFakeActors m_Actors;
    CGameEffectFamilies m_Families;
    CEffectCommandTask m_Task;
    uint8_t m_nSavedEffects = 0;
    bool m_bStarted = false;
};

} // namespace effect_test
