// SPDX-License-Identifier: GPL-3.0-or-later
// The language the program speaks, from the user's interface languages as QLocale gives
// them (LANGUAGE's list first, else LC_ALL, LC_MESSAGES, LANG on Linux; the display
// languages on Windows), most preferred first.
#include <gtest/gtest.h>

#include <cctype>

#include "i18n/translations.h"

namespace {

struct Case {
    const char* name;
    QStringList uiLanguages;
    QString spoken;  // empty: English
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Languages : public ::testing::TestWithParam<Case> {};

TEST_P(Languages, TheFirstOneSpokenWinsAndEnglishWhereItComesFirst) {
    EXPECT_EQ(zelbrin::i18n::chosenLanguage(GetParam().uiLanguages).toStdString(),
              GetParam().spoken.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Languages,
    ::testing::Values(Case{"German of Germany", {"de-DE", "de-Latn-DE", "de"}, "de"},
                      Case{"Swiss German", {"de-CH", "de"}, "de"}, Case{"French", {"fr"}, "fr"},
                      Case{"Spanish of Mexico", {"es-MX"}, "es"}, Case{"Italian", {"it-IT"}, "it"},
                      Case{"Brazilian Portuguese", {"pt-BR", "pt-Latn-BR", "pt"}, "pt_BR"},
                      Case{"Portuguese of Portugal, the nearest there is", {"pt-PT"}, "pt_BR"},
                      Case{"Japanese", {"ja-JP", "ja-Jpan-JP", "ja"}, "ja"},
                      Case{"one not spoken, then one that is", {"sv-SE", "sv", "fr-FR"}, "fr"},
                      Case{"English before one that is spoken", {"en-GB", "de-DE"}, ""},
                      Case{"the C locale", {"C"}, ""}, Case{"none spoken", {"nl-NL", "ko"}, ""},
                      Case{"nothing at all", {}, ""}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
