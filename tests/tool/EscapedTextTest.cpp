#include "core/tool/EscapedText.h"

#include <gtest/gtest.h>

using namespace orrindel;

// Bytes that aren't UTF-8 show as the bytes they are, each as "\x" and two digits, as the ASCII
// controls do; a replacement character that is really there stays one.
TEST(EscapedText, BytesThatArentUtf8ShowAsBytes) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {".env.\xff", ".env.\\xff"},
        {"a\xc3(b", "a\\xc3(b"},
        {"\xe2\x80", "\\xe2\\x80"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},
        {"caf\xc3\xa9\x7f", "caf\xc3\xa9\\x7f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapedText(c.text), c.shown) << ::testing::PrintToString(c.text);
}

// In JSON text, delete is written as JSON's own escape, as the hidden characters are.
TEST(EscapedText, JsonTextEscapesDeleteAndHiddenCharacters) {
    EXPECT_EQ(withHiddenCharactersEscaped("{\"name\":\"A\x7f\xe2\x80\xae\"}"),
              "{\"name\":\"A\\u007f\\u202e\"}");
}
