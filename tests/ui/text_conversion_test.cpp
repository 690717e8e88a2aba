// The 8-bit code page of the program's texts and the dialogs' filter lists.
#include <gtest/gtest.h>

#include "ui/messages.h"
#include "ui/qt/cp1251.h"
#include "ui/qt/dialog_filters.h"

namespace qv {
namespace {

TEST(Cp1251, DecodesTheCyrillicRangeAndTheIrregularCells) {
  struct Case {
    unsigned char byte;
    char16_t unit;
  };
  const Case cases[] = {{0x41, u'A'},     {0xC0, u'А'}, {0xDF, u'Я'},      {0xE0, u'а'},
                        {0xFF, u'я'},     {0xA8, u'Ё'}, {0xB8, u'ё'},      {0xB9, u'№'},
                        {0x88, u'€'},     {0x96, u'–'}, {0xA0, u'\u00A0'}, {0xB2, u'І'},
                        {0x98, u'\u0098'}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1251ToUtf16(std::string(1, static_cast<char>(c.byte))), std::u16string(1, c.unit))
        << std::hex << int{c.byte};
  }
}

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string text = Cp1251ToUtf16(all);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(Utf16ToCp1251(text), all);
  EXPECT_EQ(Utf16ToCp1251(u"Ω"), "?");
}

TEST(Cp1251, ProgramWordsMatchTheirEightBitForm) {
  // "Ошибка" as the device or a file would send it.
  const std::string bytes = "\xCE\xF8\xE8\xE1\xEA\xE0";
  EXPECT_EQ(Cp1251ToUtf16(bytes), u"Ошибка");
  EXPECT_EQ(Utf16ToCp1251(u"Ошибка"), bytes);
}

TEST(DialogFilters, ListsOfTheFileDialogsBecomeQtNameFilters) {
  struct Case {
    const char* list;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {text::kOpenDialogFilters, {"*.ini (*.ini)", "All Files (*)"}},
      // The trailing ";" of the save dialog's pattern adds no pattern.
      {text::kSaveDialogFilters, {"*.ini (*.ini)", "All Files (*)"}},
      {"Texts|*.txt;*.log|Odd", {"Texts (*.txt *.log)"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ToQtNameFilters(c.list), c.expected) << c.list;
}

}  // namespace
}  // namespace qv
