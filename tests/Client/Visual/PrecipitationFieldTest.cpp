// The precipitation fields on a real device, with the sample particle programs and textures: the
// grid of cells follows the camera and refills only the cells that leave its window, every quad
// carries one particle's data in all four corners, each field keeps indices for its own count,
// both draw objects light the picture in both their variants, and the particles outlive a
// device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Effects/PrecipitationDrawObjects.h"
#include "Client/Visual/Effects/PrecipitationField.h"
#include "Support/DevicePixels.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/World/SamplePrecipitation.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

// Exercises CStreakField, CFlakeField and their draw objects on a Direct3D 9 device and checks
// cell positions, vertex contents and lit pixels. The fixture writes a temporary data folder,
// opens it through m_Files and connects the global resource manager to it before the device is
// created. A test then calls MakeCells, aims the camera with LookFrom, lets Settle centre the
// grid, and inspects the cells or reads back a frame through DrawFrame. Snapshot and CountRefilled
// form a pair around a camera move. The options, resource manager and graphics task are globals,
// so TearDown has to undo what SetUp did to them.
constexpr int kWidth = 64, kHeight = 64;
constexpr int kGrid = CPrecipitationField::kGridSize;

// Rotate, Zoom and SetTarget do nothing here, so the view changes through the Setup and
// UpdateMatrices calls in LookFrom.
class CPlainCamera : public CGameCamera {
public:
    void Rotate(float, float) override {}
    void Zoom(float, int32_t, int32_t) override {}
    int32_t SetTarget(int32_t, int32_t) override { return 0; }
};

// Where a cell stood and what its particles were, to tell kept cells from refilled ones.
struct S_CELL_STATE {
    // The two edges name the cell's place: the cell reaches from fXEdge towards larger x and from
    // fZEdge towards smaller z.
    float fXEdge, fZEdge;
    // A copy, because a refilled cell keeps its address and a pointer into it would show the new
    // particles.
    std::vector<S_PRECIPITATION_VERTEX> vertices;
};

class PrecipitationFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the first assertion: googletest still runs TearDown after a fatal failure
        // in SetUp, and TearDown restores from this copy.
        m_SavedOptions = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_precipitation_");
        std::error_code ec;
        // Clears leftovers of an earlier run, so the index tables describe just the files written
        // below. The error code overload keeps a missing folder from throwing.
        std::filesystem::remove_all(m_Root, ec);
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        tools::AddSamplePrecipitationTextures(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        // Needs the finished folder, so it has to follow writer.Finish.
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        // The draw objects' texture sets come through the program's resource manager.
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.RegisterAll(g_ResourceManager);
        // The graphics task gets the manager after the factories are registered and before Create
        // brings up the device.
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kWidth, kHeight, 1}));
        LookFrom(500.0f, -500.0f);
    }

    void TearDown() override
    {
        // The cells hold vertex streams and the field an index stream, so both fields let go of
        // them while the device still exists.
        m_Streak.DestroyCells();
        m_Flake.DestroyCells();
        g_GraphicsTask.Shutdown();
        // The pointer is cleared before the manager is emptied and shut down, so the graphics task
        // does not keep a manager that is no longer in service.
        g_GraphicsTask.SetResourceManager(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        g_UserOptions = m_SavedOptions;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // The eye 300 units up at (x, z), looking level along +x.
    void LookFrom(float x, float z)
    {
        m_Camera.Setup({x, 300.0f, z, 1.0f}, {x + 1000.0f, 300.0f, z, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 1.0f,
                       10.0f, 20000.0f, 1.0f, 1.0f);
        // Setup is followed by a matrix update, so that the next field update and the next draw
        // work from the new eye.
        m_Camera.UpdateMatrices(true, true);
    }

    // Two updates at the eye: the first places every cell around it, the second shifts the grid
    // once so that the eye stands in the centre cell.
    static void Settle(CPrecipitationField& field, const qel2::CCamera& camera)
    {
        field.Update(0.0f, &camera);
        field.Update(0.0f, &camera);
    }

    static std::map<const CPrecipitationCell*, S_CELL_STATE> Snapshot(const CPrecipitationField& field)
    {
        // Keyed by the cell's address rather than by slot, since a shift of the grid can move a
        // kept cell to another slot.
        std::map<const CPrecipitationCell*, S_CELL_STATE> cells;
        for (int i = 0; i < CPrecipitationField::kCellCount; ++i) {
            const CPrecipitationCell* cell = field.GetCell(i);
            S_CELL_STATE& s = cells[cell];
            s.fXEdge = cell->GetXEdge();
            s.fZEdge = cell->GetZEdge();
            // A cell without vertices keeps an empty list. Otherwise four vertices are copied per
            // particle, 600 for a cell of 150.
            if (const S_PRECIPITATION_VERTEX* v = cell->GetVertices())
                s.vertices.assign(v, v + 4 * cell->GetCount());
        }
        return cells;
    }

    // Cells placed anew since the snapshot; a kept cell must still hold its particles.
    static int CountRefilled(const CPrecipitationField& field, const std::map<const CPrecipitationCell*, S_CELL_STATE>& before)
    {
        int refilled = 0;
        for (int i = 0; i < CPrecipitationField::kCellCount; ++i) {
            const CPrecipitationCell* cell = field.GetCell(i);
            const auto it = before.find(cell);
            EXPECT_NE(before.end(), it) << "slot " << i << " holds a cell the field did not have";
            // The function returns a value, which rules out the ASSERT macros, so it records the
            // failure and skips the slot instead of dereferencing end().
            if (it == before.end())
                continue;
            // Exact comparison is intended: a kept cell's edges are not recomputed into something
            // merely close. A changed edge means that the cell was placed anew.
            if (cell->GetXEdge() != it->second.fXEdge || cell->GetZEdge() != it->second.fZEdge) {
                ++refilled;
                continue;
            }
            // Reached when the place is unchanged, so a byte difference means the cell was filled
            // again without need.
            EXPECT_EQ(0, std::memcmp(it->second.vertices.data(), cell->GetVertices(),
                                     it->second.vertices.size() * sizeof(S_PRECIPITATION_VERTEX)))
                << "slot " << i << " kept its place but its particles changed";
        }
        return refilled;
    }

    // Every slot lies where its column and row put it around the centre cell, and the eye is in
    // the centre cell.
    static void ExpectGridAround(const CPrecipitationField& field, const qel2::CCamera& camera)
    {
        const CPrecipitationCell* centre = field.GetCell(CPrecipitationField::kCentreCell);
        // A failed ASSERT returns from this helper alone; the calling test carries on with its
        // next statement.
        ASSERT_NE(nullptr, centre);
        EXPECT_TRUE(centre->Contains(camera.vEye.x, camera.vEye.z));
        const float d = centre->GetSize();
        for (int column = 0; column < kGrid; ++column) {
            for (int row = 0; row < kGrid; ++row) {
                // Slots run along x first. With seven cells a side, column 3 and row 3 give slot
                // 24, whose expected offset from the centre is zero on both axes.
                const CPrecipitationCell* cell = field.GetCell(column + kGrid * row);
                ASSERT_NE(nullptr, cell);
                // With cells of 1000, column 0 lies 3000 below the centre's x edge and column 6
                // lies 3000 above it.
                EXPECT_FLOAT_EQ(centre->GetXEdge() + (column - 3) * d, cell->GetXEdge()) << column << ", " << row;
                // The sign is reversed for z: a higher row lies at a smaller z, so row 6 has its
                // edge 3000 below the centre's.
                EXPECT_FLOAT_EQ(centre->GetZEdge() - (row - 3) * d, cell->GetZEdge()) << column << ", " << row;
                EXPECT_TRUE(cell->HasVertexStream()) << column << ", " << row;
            }
        }
    }

    // One frame cleared to black with the draw object; the lit pixels.
    int DrawFrame(CPrecipitationDrawObject& object)
    {
        qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
        EXPECT_TRUE(device->BeginScene(8 | 16, 0xFF000000u, 1.0f, 0));
        device->SetDefaultRenderStates();
        // Depth writes are off just for the draw and are switched on again before the scene ends,
        // so the setting does not leak into the next frame.
        device->SetZWriteEnable(false);
        // Kept in a member because the function already returns the pixel count; tests that care
        // about Draw's own result read it afterwards.
        m_bLastDraw = object.Draw(device, &m_Camera);
        device->SetZWriteEnable(true);
        device->EndScene();
        return testing_support::ReadBackBufferPixels(device->GetD3DDevice()).LitInRows(0, kHeight);
    }

    // Built with the fixture, so the window handle is there when SetUp creates the device on it.
    testing_support::TestWindow m_Window{kWidth, kHeight, L"precipitation"};
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    S_USER_OPTIONS m_SavedOptions;
    CPlainCamera m_Camera;
    CStreakField m_Streak;
    CFlakeField m_Flake;
    bool m_bLastDraw = false;
};

// Counts refilled cells for moves of known size. A step of one cell brings in one line of seven,
// two cells bring in 14, and a diagonal step brings in a row and a column that share a corner, 7 +
// 7 - 1 = 13. The far jump leaves no overlap, so all 49 are placed anew, and the next update
// shifts the grid by one line of seven to centre the eye.
TEST_F(PrecipitationFieldTest, TheGridRefillsOnlyTheCellsThatLeaveItsWindow)
{
    const struct {
        const char* pName;
        float fDx, fDz;
        int nFirst;  // cells refilled by the update after the move
        int nSecond; // and by one more update at the same place
    } kCases[] = {
        {"less than a cell", 300.0f, 200.0f, 0, 0},
        {"one cell along +x", 1000.0f, 0.0f, 7, 0},
        {"one cell along -z", 0.0f, -1000.0f, 7, 0},
        {"two cells along -x", -2000.0f, 0.0f, 14, 0},
        {"a diagonal step", 1000.0f, 1000.0f, 13, 0},
        {"a far jump", 50000.0f, 20000.0f, 49, 7},
    };
    m_Streak.MakeCells();
    for (const auto& c : kCases) {
        // Each case starts from the same settled place, so its counts do not depend on where the
        // case before it ended.
        LookFrom(500.0f, -500.0f);
        Settle(m_Streak, m_Camera);
        ExpectGridAround(m_Streak, m_Camera);
        const auto before = Snapshot(m_Streak);
        LookFrom(500.0f + c.fDx, -500.0f + c.fDz);
        m_Streak.Update(0.0f, &m_Camera);
        // A second snapshot, so that the next count covers the second update alone and not the
        // whole move.
        const auto middle = Snapshot(m_Streak);
        EXPECT_EQ(c.nFirst, CountRefilled(m_Streak, before)) << c.pName;
        m_Streak.Update(0.0f, &m_Camera);
        EXPECT_EQ(c.nSecond, CountRefilled(m_Streak, middle)) << c.pName;
        ExpectGridAround(m_Streak, m_Camera);
    }
}

// Checks the vertex layout for both kinds of field: which values vary across a quad, which are
// shared, and the range each one may take.
TEST_F(PrecipitationFieldTest, AParticlesFourVerticesDifferOnlyInTheCorner)
{
    // Lower pair first, then upper pair, each from left to right. The index into this table is
    // also the vertex's position within its quad.
    const float kCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
    m_Streak.MakeCells();
    m_Flake.MakeCells();
    Settle(m_Streak, m_Camera);
    Settle(m_Flake, m_Camera);
    for (const CPrecipitationField* field : {static_cast<const CPrecipitationField*>(&m_Streak),
                                             static_cast<const CPrecipitationField*>(&m_Flake)}) {
        const bool streak = field == &m_Streak;
        const CPrecipitationCell* cell = field->GetCell(CPrecipitationField::kCentreCell);
        ASSERT_NE(nullptr, cell);
        ASSERT_NE(nullptr, cell->GetVertices());
        ASSERT_EQ(150, cell->GetCount());
        for (int k = 0; k < cell->GetCount(); ++k) {
            const S_PRECIPITATION_VERTEX* quad = cell->GetVertices() + 4 * k;
            const S_PRECIPITATION_VERTEX& p = quad[0];
            // The lower x bound is exclusive while the other three bounds include the edge.
            EXPECT_GT(p.afPosition[0], cell->GetXEdge());
            EXPECT_LE(p.afPosition[0], cell->GetXEdge() + cell->GetSize());
            EXPECT_LE(p.afPosition[2], cell->GetZEdge());
            EXPECT_GE(p.afPosition[2], cell->GetZEdge() - cell->GetSize());
            // With nothing loaded the ground is at 0: the particles start within the height range.
            EXPECT_FLOAT_EQ(2100.0f, p.fTop);
            EXPECT_FLOAT_EQ(2100.0f, p.fRange);
            EXPECT_GE(p.afPosition[1], 0.0f);
            EXPECT_LE(p.afPosition[1], 2100.0f);
            // Phases are spread evenly by particle number over 0.8: particle 0 has 0, particle 75
            // has 0.4, and the last one stays just below 0.8.
            EXPECT_FLOAT_EQ(0.8f * k / 150.0f, p.fPhase);
            EXPECT_EQ(0xFFFFFFFFu, p.nColour);
            if (streak) {
                EXPECT_GE(p.fSpeed, 4000.0f);
                EXPECT_LE(p.fSpeed, 4200.0f);
                EXPECT_FLOAT_EQ(0.01f, p.fWidth);
            } else {
                EXPECT_GE(p.fSpeed, 150.0f);
                EXPECT_LE(p.fSpeed, 220.0f);
                EXPECT_GE(p.fWidth, 0.8f);
                EXPECT_LE(p.fWidth, 6.0f);
                EXPECT_GE(p.fSway, 10.0f);
                EXPECT_LE(p.fSway, 50.0f);
            }
            for (int i = 0; i < 4; ++i) {
                // Works on a copy, since the fields that may differ are overwritten below before
                // the comparison.
                S_PRECIPITATION_VERTEX v = quad[i];
                EXPECT_EQ(kCorners[i][0], v.afCorner[0]) << k << " corner " << i;
                EXPECT_EQ(kCorners[i][1], v.afCorner[1]) << k << " corner " << i;
                if (streak) {
                    // V follows the corner's second value: 0 for the pair at -1 and 1 for the pair
                    // at +1.
                    EXPECT_EQ(i < 2 ? 0.0f : 1.0f, v.fTexV) << k << " corner " << i;
                }
                // The rest is the particle's, the same in all four.
                v.afCorner[0] = p.afCorner[0];
                // After the corner is levelled, and V too for streaks, the bytes must match. For
                // flakes V is left alone, so a flake whose V differed between corners would fail
                // here.
                v.afCorner[1] = p.afCorner[1];
                if (streak)
                    v.fTexV = p.fTexV;
                EXPECT_EQ(0, std::memcmp(&v, &p, sizeof(v))) << k << " corner " << i;
            }
        }
    }
}

// Makes two flake fields of different size side by side, the smaller one last, and checks that
// neither takes over the other's indices.
TEST_F(PrecipitationFieldTest, EachFieldKeepsIndicesForItsOwnParticleCount)
{
    S_FLAKE_FIELD_PARAMS few = kSecondFlakeField;
    few.nParticleCount = 20;
    CFlakeField second;
    // The parameters are set before MakeCells, because the cells and indices are made from the
    // particle count.
    second.SetParameters(few);
    m_Flake.MakeCells();
    second.MakeCells(); // made last: a buffer shared by the class would now fit 20 quads
    ASSERT_NE(nullptr, m_Flake.GetIndexStream());
    ASSERT_NE(nullptr, second.GetIndexStream());
    EXPECT_EQ(150u, m_Flake.GetIndexedParticles());
    // Four indices per quad plus two between neighbouring quads: 4 * 150 + 2 * 149 = 898, which is
    // 6 * 150 - 2. For 20 particles the same sum gives 118.
    EXPECT_EQ(6u * 150 - 2, m_Flake.GetIndexStream()->GetElementCount());
    EXPECT_EQ(20u, second.GetIndexedParticles());
    EXPECT_EQ(6u * 20 - 2, second.GetIndexStream()->GetElementCount());
    Settle(second, m_Camera);
    EXPECT_EQ(20, second.GetCell(CPrecipitationField::kCentreCell)->GetCount());
    EXPECT_FLOAT_EQ(500.0f, second.GetCell(CPrecipitationField::kCentreCell)->GetSize());
    // This field is local to the test and TearDown does not know it, so it is released here while
    // the device is alive.
    second.DestroyCells();
    EXPECT_EQ(nullptr, second.GetIndexStream());
    EXPECT_EQ(nullptr, second.GetCell(0));
}

// Draws each field with and without a pixel program, at full intensity and at zero. The draw
// objects are locals of the loop body, so they are gone before TearDown shuts the device down.
TEST_F(PrecipitationFieldTest, BothFieldsDrawInBothVariantsAndNothingAtIntensityZero)
{
    m_Streak.MakeCells();
    m_Flake.MakeCells();
    Settle(m_Streak, m_Camera);
    Settle(m_Flake, m_Camera);
    for (bool shaders : {true, false}) {
        CStreakFieldShader streak(&m_Streak);
        CFlakeFieldShader flake(&m_Flake);
        ASSERT_TRUE(streak.Init(g_GraphicsTask.GetDevice(), shaders)) << shaders;
        ASSERT_TRUE(flake.Init(g_GraphicsTask.GetDevice(), shaders)) << shaders;
        for (CPrecipitationDrawObject* object : {static_cast<CPrecipitationDrawObject*>(&streak),
                                                 static_cast<CPrecipitationDrawObject*>(&flake)}) {
            const char* name = object == &streak ? "streaks" : "flakes";
            // Both intensities are set although one field is drawn, which lets the loop treat the
            // two draw objects alike.
            m_Streak.SetIntensity(1.0f);
            m_Flake.SetIntensity(1.0f);
            EXPECT_GT(DrawFrame(*object), 20) << name << (shaders ? " with" : " without") << " a pixel program";
            EXPECT_TRUE(m_bLastDraw) << name;
            m_Streak.SetIntensity(0.0f);
            m_Flake.SetIntensity(0.0f);
            // The frame must stay wholly black; a single lit pixel fails.
            EXPECT_EQ(0, DrawFrame(*object)) << name << (shaders ? " with" : " without") << " a pixel program";
        }
    }
}

// Compares the lit pixels of two frames with a device reset between them and no field update, so
// equal counts mean that the particles came through unchanged.
TEST_F(PrecipitationFieldTest, TheParticlesSurviveADeviceReset)
{
    m_Streak.MakeCells();
    Settle(m_Streak, m_Camera);
    CStreakFieldShader streak(&m_Streak);
    ASSERT_TRUE(streak.Init(g_GraphicsTask.GetDevice(), true));
    const int before = DrawFrame(streak);
    // Guards the comparison below: if nothing were drawn before the reset, zero after it would
    // pass as well.
    ASSERT_GT(before, 20);
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    const qel2::S_DX9_PRESENT_DESC desc = device->GetPresentDesc();
    // The device's own present description is handed back, so the back buffer keeps its size and
    // the two counts stay comparable.
    ASSERT_TRUE(device->Reset(desc, true));
    // Nothing is refilled: the camera has not moved.
    EXPECT_EQ(before, DrawFrame(streak));
}

// Covers the cases in which Draw must return false: no cells yet, no camera, no device, and cells
// already destroyed.
TEST_F(PrecipitationFieldTest, AFieldWithoutCellsOrACameraDrawsNothing)
{
    CStreakFieldShader streak(&m_Streak);
    ASSERT_TRUE(streak.Init(g_GraphicsTask.GetDevice(), true));
    EXPECT_EQ(0, DrawFrame(streak)) << "no cells made yet";
    EXPECT_FALSE(m_bLastDraw);
    // Cells are made first, so that the two refusals below come from the null argument and not
    // from an empty field.
    m_Streak.MakeCells();
    Settle(m_Streak, m_Camera);
    EXPECT_FALSE(streak.Draw(g_GraphicsTask.GetDevice(), nullptr));
    EXPECT_FALSE(streak.Draw(nullptr, &m_Camera));
    m_Streak.DestroyCells();
    EXPECT_EQ(0, DrawFrame(streak)) << "cells destroyed";
    EXPECT_FALSE(m_bLastDraw);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
