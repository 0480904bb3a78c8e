/*
 * Feeds OBJ text to the parser and checks the mesh or the refusal it gives. Good input shows how
 * face corners become shared vertices and triangle indices; bad input is a table of small texts,
 * each with one fault and the message it must produce.
 */
#include "engine/assets/obj_mesh.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ObjMeshTest, ReadsVerticesAndSplitsPolygonsIntoTriangles) {
    // A quad with uvs and one normal, then a triangle by negative indices reusing three of its corners.
    const char* obj =
        "# a card\no Card\ng front\ns off\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\r\n"
        "usemtl card\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
        "f -4/-4/-1 -3/-3/-1 -2/-2/-1   # again\n";
    std::string error;
    const auto mesh = ParseObjMesh(obj, &error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->positions.size(), 4u);  // Repeated corners share their vertex.
    EXPECT_EQ(mesh->uvs.size(), 4u);
    EXPECT_EQ(mesh->normals.size(), 4u);
    // The quad fans out from its first corner into 0 1 2 and 0 2 3. With four positions defined,
    // -4 counts back to the first and -2 to the third, so the last face is 0 1 2 again.
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 1, 2}));
    EXPECT_EQ(mesh->positions[2].x, 1.0f);
    EXPECT_EQ(mesh->uvs[3].y, 1.0f);
    EXPECT_EQ(mesh->normals[0].z, 1.0f);

    // Bare position indices leave uvs and normals empty instead of filled with defaults. The last
    // line also has no newline.
    const auto plain = ParseObjMesh("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3", &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_TRUE(plain->uvs.empty());
    EXPECT_TRUE(plain->normals.empty());
}

TEST(ObjMeshTest, BadFilesAreRefusedWithTheLineAndTheFault) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        std::string obj;
        const char* message;
    };
    // Indices start at 1, so 0 is refused, and -4 reaches before the first of three positions.
    // 1e39 is a valid decimal but exceeds the largest float, about 3.4e38. A file without faces
    // has no line to blame, so its message names none.
    const Case cases[] = {
        {tri + "f 1 2 4\n", "line 4: the position index 4 is out of range (3 defined so far)"},
        {tri + "f 0 1 2\n", "line 4: the position index 0 is out of range"},
        {tri + "f -4 1 2\n", "line 4: the position index -4 is out of range"},
        {tri + "f 1/1 2/1 3/1\n", "line 4: the uv index 1 is out of range (0 defined so far)"},
        {tri + "vt 0 0\nf 1/1 2/1 3\n", "line 5: some corners have uvs and some do not"},
        {tri + "f 1 2\n", "line 4: a face needs at least 3 corners"},
        {tri + "f 1 2 x\n", "line 4: the position index \"x\" is not a whole number"},
        {"v 0 0 1e39\n", "line 1: \"1e39\" is not a finite number"},
        {"v 0 0 nan\n", "line 1: \"nan\" is not a finite number"},
        {"v 0 0\n", "line 1: \"v\" needs 3 numbers"},
        {tri + "l 1 2\n", "line 4: unknown statement \"l\""},
        {tri, "there are no faces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obj);
        std::string error;
        EXPECT_FALSE(ParseObjMesh(c.obj, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
