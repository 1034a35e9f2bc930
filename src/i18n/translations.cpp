// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/translations.h"

#include <QCoreApplication>
#include <QLocale>

namespace zelbrin::i18n {

const QStringList& spokenLanguages() {
    static const QStringList languages{QStringLiteral("de"), QStringLiteral("fr"),    QStringLiteral("es"),
                                       QStringLiteral("it"), QStringLiteral("pt_BR"), QStringLiteral("ja")};
    return languages;
}

QString chosenLanguage(const QStringList& uiLanguages) {
    for (QString wanted : uiLanguages) {
        wanted.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString language = wanted.section(QLatin1Char('_'), 0, 0).toLower();
        // English asked for before any other: the source texts, as they stand.
        if (language == QLatin1String("en") || language == QLatin1String("c")) return {};
        for (const QString& spoken : spokenLanguages()) {
            // "pt_BR" for Portuguese of any region: closer to its reader than English.
            if (spoken.section(QLatin1Char('_'), 0, 0) == language) return spoken;
        }
    }
    return {};
}

Translations::Translations(const QString& language) {
    if (language.isEmpty()) return;
    const QString folder = QStringLiteral(":/i18n");
    // Qt's own texts with Zelbrin's, so that a box never mixes two languages.
    loaded_ = own_.load(QStringLiteral("zelbrin_") + language, folder) &&
              qt_.load(QStringLiteral("qtbase_") + language, folder);
}

Translations::Translations() : Translations(chosenLanguage(QLocale::system().uiLanguages())) {}

void Translations::install() {
    if (!loaded_) return;
    QCoreApplication::installTranslator(&qt_);
    // Installed last, asked first.
    QCoreApplication::installTranslator(&own_);
}

void Translations::remove() {
    QCoreApplication::removeTranslator(&own_);
    QCoreApplication::removeTranslator(&qt_);
}

}  // namespace zelbrin::i18n
