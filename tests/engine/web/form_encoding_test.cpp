/*
 * Checks EncodeForm against exact expected strings: how single values are escaped, how fields are
 * joined, and what happens to bytes that are not text.
 */
#include "engine/web/form_encoding.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct EncodingCase {
    const char* text;
    const char* encoded;
};

// Escaping works per byte: "Ñ" is the two bytes C3 91 and becomes %C3%91. A space becomes +, so a
// real + has to become %2B.
TEST(FormEncodingTest, EncodesEachValueFromItsUtf8Bytes) {
    const EncodingCase cases[] = {
        {"& = + %", "%26+%3D+%2B+%25"},
        {"  two  spaces ", "++two++spaces+"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"*'()!/?#[]@", "%2A%27%28%29%21%2F%3F%23%5B%5D%40"},
        {"Ñoño Çağ", "%C3%91o%C3%B1o+%C3%87a%C4%9F"},
        {"日本", "%E6%97%A5%E6%9C%AC"},
        {"line\nbreak\ttab", "line%0Abreak%09tab"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeForm({{"v", c.text}}), std::string("v=") + c.encoded) << c.text;
}

TEST(FormEncodingTest, KeepsTheFieldOrderAndEncodesNamesToo) {
    EXPECT_EQ(EncodeForm({{"cid", "10001"}, {"user_name", "Rina & Dodi"}, {"app_version", "3"}}),
              "cid=10001&user_name=Rina+%26+Dodi&app_version=3");
    // Names out of alphabetical order show that the fields are not sorted.
    EXPECT_EQ(EncodeForm({{"z", "1"}, {"a", "2"}}), "z=1&a=2");
    // An empty name or value still keeps its equals sign.
    EXPECT_EQ(EncodeForm({{"a b", ""}, {"", "x"}}), "a+b=&=x");
    EXPECT_EQ(EncodeForm({}), "");
}

TEST(FormEncodingTest, EncodesBytesThatAreNotValidUtf8AsTheyAre) {
    // The length is given because the zero byte would otherwise end the string after one byte.
    const std::string bytes("\xff\x00\x80", 3);
    EXPECT_EQ(EncodeForm({{"b", bytes}}), "b=%FF%00%80");
}

}  // namespace
}  // namespace engine
