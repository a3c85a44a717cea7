// A sample character armed as the runs' guards are, drawn on a real device: the program's own
// look dresses it from the sample tables (armour, helmet, gauntlets, greaves, the sword in the
// right hand and the shield in the left), the program's motion engine plays its idle motion,
// whose link keys hang the sword and the shield on the grip nodes, and the game's actor module
// draws it. The picture is kept under artefacts/; the blade's pixels are checked against the
// same frame without the sword. The guard's cape hangs on its cloth: its sheet is drawn where the
// simulated particles are and follows them when they move. Made through its visual holder, the
// guard casts, strikes and flinches as its action controller tells its model, and a colour fade
// tints it once.
#include "Client/Actor/CharacterDrawFixture.h"
#include "CapeClothView.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Drawing/GameActorDrawHost.h"
#include "Client/Actor/Looks/PlayerLook.h"
#include "Client/Actor/Models/ResourceMotionEngine.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/ResourceCache.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Render/Resources/ModelResource.h"
#include "tools/DataBuilder/Characters/SampleCapeModel.h"
#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataWriters/Models/BmpWriter.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kPictureWidth = 160, kPictureHeight = 192;
constexpr int32_t kActorId = 20002;

class ArmedCharacterDrawTest : public CharacterDrawTest {
protected:
    ArmedCharacterDrawTest()
        : CharacterDrawTest(L"Calyxo armed character test", L"calyxo_armedcharacter_", {}, kPictureWidth, kPictureHeight)
    {
    }

    void SetUp() override
    {
        CharacterDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        // The program's motions and looks: the motion slot reads the sample motions, the actor
        // task serves the sample tables (the item table through the table cache).
        m_Factories.motions.SetBuilder(BuildMotionResource);
        m_pEngine = SetMotionEngine(&m_Engine);
        SetBlobCacheFiles(&m_Files);
        ASSERT_TRUE(g_ActorTask.LoadData(&m_Files));
        m_pTables = SetActorLookTables(&g_ActorTask);
        // A grey ambient lights every face the camera sees, as the environment's frames do.
        g_GraphicsTask.GetShading().vPointOffset0 = {0.5f, 0.5f, 0.5f, 1.0f};
        // The camera stands 280 units in front of the character, a little above its middle.
        s_Camera.Setup(S_VECTOR4{0.0f, 110.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 95.0f, -280.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f,
                       static_cast<float>(kPictureWidth) / kPictureHeight, 1.0f);
        m_pModule.reset(static_cast<CGameActorRenderModule*>(CreateGameActorModule(ACTOR_VARIANT_SM2)));
        ASSERT_NE(nullptr, m_pModule);
        ASSERT_TRUE(m_pModule->Init());
    }
    void TearDown() override
    {
        m_pModule.reset();
        g_ActorTask.ReleaseAllModels();
        SetActorLookTables(m_pTables);
        ClearBlobCaches();
        SetBlobCacheFiles(nullptr);
        SetMotionEngine(m_pEngine);
        m_Factories.motions.SetBuilder(nullptr);
        CharacterDrawTest::TearDown();
    }

    // The guard of the sample outfits: a man (gender index 0) in armour with a helmet,
    // gauntlets and greaves, the sword in the right hand and the shield in the left.
    CActorModel* AddGuard(float z, const S_VECTOR4& facing, bool cape = false)
    {
        m_pCharacter = std::make_unique<CPlayerCharacter>(kActorId);
        Dress(*m_pCharacter, cape);
        return AddModel(*m_pCharacter, z, facing);
    }

    // The character's model, standing at z and facing as given, dressed by the program's look.
    CActorModel* AddModel(CCharacter& character, float z, const S_VECTOR4& facing)
    {
        auto* model = new CActorModel(static_cast<int32_t>(character.GetId()), 6);
        model->SetLoadMode(0);
        model->SetScale(100);
        model->SetLightContext(CActorModel::kDefaultLightSet);
        model->m_vPosition = {0.0f, 0.0f, z, 1.0f};
        model->m_vFacing = facing;
        model->SetAlpha(1.0f);
        model->m_fOpacity = 1.0f;
        if (!g_ActorTask.InsertModel(model)) {
            delete model;
            return nullptr;
        }
        EXPECT_TRUE(CreateLook(*model, character));
        return model;
    }

    static void Dress(CCharacter& character, bool cape)
    {
        S_APPEARANCE& a = character.m_Base;
        a.nLookSource = 0;
        a.nSexCode = 1;
        a.nBodyType = 0;
        a.aEquipment[0] = {static_cast<uint32_t>(tools::kSampleSwordItem), 0};
        a.aEquipment[1] = {static_cast<uint32_t>(tools::kSampleShieldItem), 0};
        a.aEquipment[2] = {static_cast<uint32_t>(tools::kSampleCapItem), 0};
        a.aEquipment[4] = {static_cast<uint32_t>(tools::kSampleArmourItem), 0};
        if (cape)
            a.aEquipment[5] = {static_cast<uint32_t>(tools::kSampleCapeItem), 0};
        a.aEquipment[6] = {static_cast<uint32_t>(tools::kSampleGauntletsItem), 0};
        a.aEquipment[7] = {static_cast<uint32_t>(tools::kSampleGreavesItem), 0};
        a.aEquipment[8] = {static_cast<uint32_t>(tools::kSampleFaceItem), 0};
        a.aEquipment[9] = {1, 0};
    }

    // One frame of dt seconds; `afterUpdate` runs between the models' frame update and the
    // drawing.
    testing_support::S_TARGET_PIXELS DrawFrame(const std::function<void()>& afterUpdate = {}, float dt = 0.05f)
    {
        g_ActorTask.RunFrame(dt);
        if (afterUpdate)
            afterUpdate();
        IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
        EXPECT_TRUE(g_GraphicsTask.BeginScene());
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        for (int32_t pass : {0, 1, 8, 3, 4})
            EXPECT_TRUE(m_pModule->Draw(pass, 0)) << pass;
        g_GraphicsTask.EndScene();
        return testing_support::ReadBackBufferPixels(d3d);
    }

    // The pixel a world point lands on through the slot camera.
    static void ScreenPoint(const S_VECTOR4& p, int& x, int& y)
    {
        const S_MATRIX44& m = s_Camera.mViewProjection;
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + p.w * m.m[3][c];
        x = static_cast<int>((1.0f + clip[0] / clip[3]) * 0.5f * kPictureWidth);
        y = static_cast<int>((1.0f - clip[1] / clip[3]) * 0.5f * kPictureHeight);
    }
    // A point of a part's model (row vector times its world matrix).
    static S_VECTOR4 OnPart(const CDeferredAttachment& part, float x, float y, float z)
    {
        const S_MATRIX44& w = part.GetWorldMatrix();
        return {x * w.m[0][0] + y * w.m[1][0] + z * w.m[2][0] + w.m[3][0],
                x * w.m[0][1] + y * w.m[1][1] + z * w.m[2][1] + w.m[3][1],
                x * w.m[0][2] + y * w.m[1][2] + z * w.m[2][2] + w.m[3][2], 1.0f};
    }
    static void Save(const testing_support::S_TARGET_PIXELS& picture, const std::string& name)
    {
        std::error_code ec;
        std::filesystem::create_directories("artefacts", ec);
        const std::filesystem::path path = std::filesystem::absolute("artefacts/" + name + ".bmp");
        EXPECT_TRUE(bmp::SaveBmp24(path.wstring(), picture.nWidth, picture.nHeight, picture.pixels)) << path.string();
    }

    CResourceMotionEngine m_Engine;
    IMotionEngine* m_pEngine = nullptr;
    IActorLookTables* m_pTables = nullptr;
    std::unique_ptr<CCharacter> m_pCharacter;
    std::unique_ptr<CGameActorRenderModule> m_pModule;
};

TEST_F(ArmedCharacterDrawTest, TheGuardHoldsItsSwordAndShieldOnTheGripNodesAndTheBladeIsDrawn)
{
    // Turned to the camera's right, the right hand towards the camera.
    CActorModel* model = AddGuard(-280.0f, {0.8f, 0.0f, 0.6f, 0.0f});
    ASSERT_NE(nullptr, model);
    auto* look = dynamic_cast<CPlayerLook*>(model->GetLook());
    ASSERT_NE(nullptr, look);
    ASSERT_TRUE(look->IsPartShown(PART_RIGHT_WEAPON));
    ASSERT_TRUE(look->IsPartShown(PART_LEFT_WEAPON));
    // Standing: the idle motion plays and gives the weapons their link keys.
    ASSERT_EQ(1, model->PlayActionMotion(42, 6, 0, 0));
    EXPECT_EQ(1, look->GetLinkKeyCount());

    testing_support::S_TARGET_PIXELS armed;
    for (int i = 0; i < 4; ++i)
        armed = DrawFrame();
    ASSERT_EQ(static_cast<uint32_t>(kPictureWidth), armed.nWidth);
    Save(armed, "armed_character");

    // Both weapons stand on their grips: the sword on the right grip (node 33), the shield on
    // the left (node 36), which the idle motion carries with the hands.
    const CDeferredAttachment* sword = model->GetPart(PART_RIGHT_WEAPON);
    const CDeferredAttachment* shield = model->GetPart(PART_LEFT_WEAPON);
    ASSERT_NE(nullptr, sword);
    ASSERT_NE(nullptr, shield);
    ASSERT_TRUE(sword->HasNodeMatrices());
    ASSERT_TRUE(shield->HasNodeMatrices());
    const S_MATRIX44* rightGrip = model->GetBoneMatrix(static_cast<int32_t>(tools::kSampleBodyRightGripNode));
    const S_MATRIX44* leftGrip = model->GetBoneMatrix(static_cast<int32_t>(tools::kSampleBodyLeftGripNode));
    ASSERT_NE(nullptr, rightGrip);
    ASSERT_NE(nullptr, leftGrip);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(rightGrip->m[3][c], sword->GetWorldMatrix().m[3][c], 1e-2f);
        EXPECT_NEAR(leftGrip->m[3][c], shield->GetWorldMatrix().m[3][c], 1e-2f);
    }
    // In the hands, not at the world's origin: about hand height, where the character stands.
    EXPECT_GT(sword->GetWorldMatrix().m[3][1], 50.0f);
    EXPECT_LT(sword->GetWorldMatrix().m[3][1], 110.0f);
    EXPECT_LT(sword->GetWorldMatrix().m[3][2], -230.0f);

    // The blade, from its middle to near its point, out beside the body: drawn in the armed
    // frame, and gone from the same frame once the sword is taken away. The blade is about a
    // pixel thick here, so each point looks at its pixel and the eight around it.
    const float bladePoints[] = {-30.0f, -40.0f, -50.0f};
    std::vector<std::pair<int, int>> pixels;
    for (float y : bladePoints) {
        int px = 0, py = 0;
        ScreenPoint(OnPart(*sword, 0.0f, y, 0.0f), px, py);
        ASSERT_GE(px, 1);
        ASSERT_LT(px, kPictureWidth - 1);
        ASSERT_GE(py, 1);
        ASSERT_LT(py, kPictureHeight - 1);
        pixels.push_back({px, py});
    }
    ASSERT_TRUE(look->RemoveItem(15, 0));
    EXPECT_FALSE(look->IsPartPresent(PART_RIGHT_WEAPON));
    const testing_support::S_TARGET_PIXELS unarmed = DrawFrame();
    Save(unarmed, "armed_character_without_sword");
    for (size_t i = 0; i < pixels.size(); ++i) {
        int blade = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = pixels[i].first + dx, y = pixels[i].second + dy;
                blade += armed.At(x, y) != 0 && armed.At(x, y) != unarmed.At(x, y);
            }
        EXPECT_GT(blade, 0) << "blade at " << bladePoints[i] << ": pixel " << pixels[i].first << ", "
                            << pixels[i].second;
    }
}

TEST_F(ArmedCharacterDrawTest, TheGuardSitsDownToRestWithEmptyHands)
{
    CActorModel* model = AddGuard(-280.0f, {0.8f, 0.0f, 0.6f, 0.0f});
    ASSERT_NE(nullptr, model);
    auto* look = dynamic_cast<CPlayerLook*>(model->GetLook());
    ASSERT_NE(nullptr, look);
    // The idle with the resting flag: the sit, whose motion row puts the weapons away.
    ASSERT_EQ(1, model->PlayActionMotion(42, 6, 1, 0));
    for (int i = 0; i < 4; ++i)
        DrawFrame();
    EXPECT_FALSE(look->IsPartShown(PART_RIGHT_WEAPON));
    EXPECT_FALSE(look->IsPartShown(PART_LEFT_WEAPON));
    EXPECT_TRUE(look->IsPartPresent(PART_RIGHT_WEAPON)) << "put away, not taken off";

    // The same pose (no time passes) once the sword is taken off altogether: not a pixel changes,
    // as neither the sword nor the shield was drawn.
    const testing_support::S_TARGET_PIXELS seated = DrawFrame({}, 0.0f);
    Save(seated, "seated_guard");
    ASSERT_TRUE(look->RemoveItem(15, 0));
    const testing_support::S_TARGET_PIXELS unarmed = DrawFrame({}, 0.0f);
    int lit = 0, changed = 0;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            lit += seated.At(x, y) != 0;
            changed += seated.At(x, y) != unarmed.At(x, y);
        }
    EXPECT_GT(lit, 500) << "the seated guard is drawn";
    EXPECT_EQ(0, changed);
}

TEST_F(ArmedCharacterDrawTest, TheGuardsCapeIsDrawnWhereItsClothHangsAndFollowsTheParticles)
{
    // The back to the camera.
    CActorModel* model = AddGuard(-280.0f, {0.0f, 0.0f, -1.0f, 0.0f}, true);
    ASSERT_NE(nullptr, model);
    auto* look = dynamic_cast<CPlayerLook*>(model->GetLook());
    ASSERT_NE(nullptr, look);
    ASSERT_TRUE(look->IsPartShown(PART_CAPE));
    ASSERT_EQ(1, model->PlayActionMotion(42, 6, 0, 0));
    for (int i = 0; i < 3; ++i)
        DrawFrame();

    CDeferredAttachment* cape = model->GetPart(PART_CAPE);
    ASSERT_NE(nullptr, cape);
    S_CLOTH_VIEW cloth;
    ASSERT_TRUE(ViewFirstCloth(*cape, cloth)) << "the cape has its cloth object";
    const uint32_t n = cloth.nParticles, fixed = cloth.nFixed;
    ASSERT_EQ(n, tools::kSampleCapeModelColumns * tools::kSampleCapeModelRows);

    // The cape's group draws with its particles' palette, a matrix per entry of its bone lists.
    const CClothPalette* palette = cape->GetClothPalette(0);
    ASSERT_NE(nullptr, palette);
    ASSERT_NE(nullptr, cape->GetGroup(0)->GetGroup());
    EXPECT_EQ(palette->GetMatrices().size(), size_t(cape->GetGroup(0)->GetGroup()->nPaletteSize) * 12);
    EXPECT_EQ(cape->GetGroup(0)->GetDrawInputs().pExternalPalette, palette->GetMatrices().data());

    // The pixels of the free particles as they are drawn this frame.
    auto pixels = [&] {
        std::vector<std::pair<int, int>> out;
        const S_MATRIX44& a = *cloth.pAnchor;
        for (uint32_t k = fixed; k < n; ++k) {
            const S_VECTOR4 p = cloth.pPositions[k];
            int x = 0, y = 0;
            ScreenPoint({p.x * a.m[0][0] + p.y * a.m[1][0] + p.z * a.m[2][0] + a.m[3][0],
                         p.x * a.m[0][1] + p.y * a.m[1][1] + p.z * a.m[2][1] + a.m[3][1],
                         p.x * a.m[0][2] + p.y * a.m[1][2] + p.z * a.m[2][2] + a.m[3][2], 1.0f},
                        x, y);
            out.push_back({x, y});
        }
        return out;
    };
    std::vector<std::pair<int, int>> hanging, pushed;
    const testing_support::S_TARGET_PIXELS before = DrawFrame([&] { hanging = pixels(); });
    Save(before, "guard_cape");
    // The sheet pushed 45 units aside in the anchor's frame (as a gust would) after the step.
    const testing_support::S_TARGET_PIXELS after = DrawFrame([&] {
        for (uint32_t k = fixed; k < n; ++k)
            cloth.pPositions[k].x += 45.0f;
        cape->UpdateClothPalettes();
        pushed = pixels();
    });
    Save(after, "guard_cape_pushed");

    // Every particle's pixel is drawn (a particle on the sheet's edge may fall just beside its
    // last pixel, so each looks at its pixel and the eight around it); pushed aside, the cape is
    // drawn where the particles went, and much of where it hung shows what lies behind it instead.
    auto drawn = [](const testing_support::S_TARGET_PIXELS& picture, int x, int y) {
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                count += picture.At(x + dx, y + dy) != 0u && picture.At(x + dx, y + dy) != 0xDEADBEEFu;
        return count > 0;
    };
    uint32_t moved = 0, uncovered = 0;
    ASSERT_EQ(hanging.size(), pushed.size());
    for (size_t i = 0; i < hanging.size(); ++i) {
        const auto [hx, hy] = hanging[i];
        const auto [px, py] = pushed[i];
        ASSERT_TRUE(hx >= 0 && hx < kPictureWidth && hy >= 0 && hy < kPictureHeight) << i;
        ASSERT_TRUE(px >= 0 && px < kPictureWidth && py >= 0 && py < kPictureHeight) << i;
        EXPECT_TRUE(drawn(before, hx, hy)) << "particle " << fixed + i << " at " << hx << ", " << hy;
        EXPECT_TRUE(drawn(after, px, py)) << "pushed particle " << fixed + i << " at " << px << ", " << py;
        moved += before.At(px, py) == 0u && after.At(px, py) != 0u;
        uncovered += after.At(hx, hy) != before.At(hx, hy);
    }
    EXPECT_GT(moved, hanging.size() / 4) << "the pushed cape covers pixels that were empty";
    EXPECT_GT(uncovered, hanging.size() / 2) << "where it hung changes";
}

// The pixels the character covers (the cleared background is black).
uint32_t CoveredPixels(const testing_support::S_TARGET_PIXELS& picture)
{
    uint32_t covered = 0;
    for (uint32_t p : picture.pixels)
        covered += (p & 0xFFFFFFu) != 0;
    return covered;
}

uint32_t ChangedPixels(const testing_support::S_TARGET_PIXELS& a, const testing_support::S_TARGET_PIXELS& b)
{
    uint32_t changed = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        changed += a.pixels[i] != b.pixels[i];
    return changed;
}

TEST_F(ArmedCharacterDrawTest, TheGuardCastsStrikesAndFlinchesThroughItsActionControllerAndAColourFadeFlashesItOnce)
{
    // The guard facing the camera; its visual holder takes the model the actor task holds under
    // its id, so that the guard's action controller chooses the model's motions.
    CActorModel* model = AddGuard(-280.0f, {0.0f, 0.0f, 1.0f, 0.0f});
    ASSERT_NE(nullptr, model);
    m_pCharacter->m_Position = {0, 0, -280000};
    m_pCharacter->m_vPosition = {0.0f, 0.0f, -280.0f, 1.0f};
    m_World.Add(*m_pCharacter);
    ASSERT_EQ(1, m_pCharacter->GetVisual().Create(*m_pCharacter));
    ASSERT_EQ(model, m_pCharacter->GetModel());

    // Each action plays its sample motion for a while; each pose differs from the one before.
    struct Step {
        const char* name;
        int32_t group;   // the motion the action controller hands the model
    };
    const Step steps[] = {{"idle", 42}, {"cast", 321}, {"strike", 322}, {"flinch", 284}};
    testing_support::S_TARGET_PIXELS previous;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.group == 42) {
            ASSERT_NE(0, m_pCharacter->PlayAction(42, 6, 2, 0, 0, 0));
        } else if (step.group == 284) {
            // A plain hit of result kind 1: the target flinches.
            m_pCharacter->OnActionHit(0, 0x7777, 1, 12);
        } else {
            ASSERT_NE(0, m_pCharacter->PlayAction(step.group, 6, 2, 0, 0, 0));
        }
        testing_support::S_TARGET_PIXELS picture;
        for (int i = 0; i < 8; ++i)
            picture = DrawFrame();
        Save(picture, std::string("guard_") + step.name);
        EXPECT_EQ(step.group, model->m_CurrentMotion.nGroup);
        EXPECT_EQ(6, model->m_CurrentMotion.nId);
        EXPECT_GT(CoveredPixels(picture), 500u) << "the guard is not drawn";
        if (!previous.pixels.empty()) {
            EXPECT_GT(ChangedPixels(previous, picture), 100u) << "the pose did not change";
        }
        previous = picture;
    }

    // One red flash as a hit's colour fade gives: a single pulse over 0.8 s that tints the body
    // and its parts while it runs and is gone after its duration. (The texture-factor switch that
    // would let the tint colour into the drawn pixels stays off, so the check is on the tint the
    // model hands its attachments.)
    const float from[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const float to[4] = {1.0f, 0.0f, 0.0f, 0.8f};
    DrawFrame();
    EXPECT_EQ(0, model->GetBody().GetTintMode()) << "tinted before the flash";
    ASSERT_NE(nullptr, model->GetColorFades().Add(from, to, 0.8f));
    float peak = 0.0f;
    for (int i = 0; i < 8; ++i) {   // 0.4 s: the pulse's height
        DrawFrame();
        ASSERT_EQ(1, model->GetBody().GetTintMode()) << "frame " << i;
        peak = std::max(peak, model->GetBody().GetTintColour().w);
        const CDeferredAttachment* sword = model->GetPart(PART_RIGHT_WEAPON);
        ASSERT_NE(nullptr, sword);
        EXPECT_EQ(1, sword->GetTintMode()) << "frame " << i;
    }
    EXPECT_NEAR(1.0f, model->GetBody().GetTintColour().x, 1e-3f);
    EXPECT_NEAR(0.0f, model->GetBody().GetTintColour().y, 1e-3f);
    EXPECT_GT(peak, 0.6f) << "the pulse did not reach its colour";
    for (int i = 0; i < 10; ++i)   // 0.9 s in all
        DrawFrame();
    EXPECT_FALSE(model->GetColorFades().IsActive()) << "the flash did not end at its duration";
    EXPECT_EQ(0, model->GetBody().GetTintMode()) << "the flash stayed";
}


// The first covered row of a picture (its height when nothing is drawn).
int TopRow(const testing_support::S_TARGET_PIXELS& picture)
{
    const int width = static_cast<int>(picture.nWidth), height = static_cast<int>(picture.nHeight);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((picture.At(x, y) & 0xFFFFFFu) != 0)
                return y;
    return height;
}

// The pixels that differ between two pictures in rows from..to-1.
uint32_t ChangedPixelsInRows(const testing_support::S_TARGET_PIXELS& a, const testing_support::S_TARGET_PIXELS& b,
                             int from, int to)
{
    uint32_t changed = 0;
    for (int y = std::max(from, 0); y < to && y < static_cast<int>(a.nHeight); ++y)
        for (int x = 0; x < static_cast<int>(a.nWidth); ++x)
            changed += a.At(x, y) != b.At(x, y);
    return changed;
}

// The runs' second talker takes its cap off and puts it on again by two equipment notices: the
// game state's inventory turns each into the actor task's item visual, which takes the cap part
// off the model and gives it back. The helmet is the top of the drawn figure while it is worn.
TEST_F(ArmedCharacterDrawTest, TheTalkersCapGoesOffAndBackOnWithItsEquipmentNotices)
{
    constexpr uint32_t kTalkerId = 0x01000011u;
    ASSERT_EQ(1, g_DataTableRegistry.Load(m_Files));
    CGameStateTask state;
    struct S_WORLD_SWAP {
        IActorWorld* previous;
        ~S_WORLD_SWAP()
        {
            SetActorWorld(previous);
            g_DataTableRegistry.Unload();
        }
    } swap{SetActorWorld(&state)};
    CCharacter* talker = AsCharacter(state.FindOrCreateActor(kTalkerId));
    ASSERT_NE(nullptr, talker);
    Dress(*talker, false);
    CActorModel* model = AddModel(*talker, -280.0f, {0.0f, 0.0f, 1.0f, 0.0f});
    ASSERT_NE(nullptr, model);
    auto* look = dynamic_cast<CPlayerLook*>(model->GetLook());
    ASSERT_NE(nullptr, look);
    ASSERT_TRUE(look->IsPartShown(PART_CAP));
    ASSERT_EQ(1, model->PlayActionMotion(42, 6, 0, 0));

    auto settle = [&]() {
        testing_support::S_TARGET_PIXELS picture;
        for (int i = 0; i < 4; ++i)
            picture = DrawFrame();
        return picture;
    };
    auto change = [&](int32_t remove) {
        S_EQUIPMENT_CHANGE notice;
        notice.nCharacterId = kTalkerId;
        notice.nItemId = tools::kSampleCap;
        notice.nRemove = remove;
        notice.nSlot = tools::kSampleCapSlot;
        return state.GetInventory().ApplyEquipmentChange(notice);
    };
    const testing_support::S_TARGET_PIXELS capped = settle();
    Save(capped, "talker_cap_on");

    ASSERT_EQ(1, change(1));
    EXPECT_FALSE(look->IsPartPresent(PART_CAP));
    const testing_support::S_TARGET_PIXELS bare = settle();
    Save(bare, "talker_cap_off");

    ASSERT_EQ(1, change(0));
    EXPECT_TRUE(look->IsPartShown(PART_CAP));
    const testing_support::S_TARGET_PIXELS back = settle();
    Save(back, "talker_cap_back_on");

    const int topCapped = TopRow(capped), topBare = TopRow(bare), topBack = TopRow(back);
    ASSERT_LT(topBare, kPictureHeight) << "the talker is not drawn";
    EXPECT_LT(topCapped, topBare) << "the cap is not the top of the figure";
    EXPECT_LT(topBack, topBare) << "the cap did not come back";
    EXPECT_NEAR(topCapped, topBack, 1);
    // Where the cap was, the head shows: the rows from the cap's top to a little under the bare
    // head's top change, and change back.
    EXPECT_GT(ChangedPixelsInRows(capped, bare, topCapped, topBare + 4), 20u);
    EXPECT_GT(ChangedPixelsInRows(back, bare, topBack, topBare + 4), 20u);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
