#include "data/net/Secrets.h"
#include "support/SecretLeaks.h"

#include <gtest/gtest.h>

namespace kwr::test {

namespace {
const QString kSecret = QString::fromUtf8("Pă s/&=%+@\"<x>😀");
}

// Each form a secret takes in a text we handle is masked whole, the text
// around it kept.
TEST(Secrets, MaskEveryFormOfEachSecret)
{
    const Secrets secrets{QStringLiteral("tok"), kSecret, QStringLiteral("tok-8842")};
    for (const auto& [name, form] : secretForms(kSecret)) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(showsSecret(form, kSecret)) << qPrintable(form);  // the form is one a reader decodes
        EXPECT_EQ(secrets.mask(QStringLiteral("inainte ") + form + QStringLiteral(" dupa")),
                  QStringLiteral("inainte *** dupa"))
            << qPrintable(form);
    }
    QString upperUnits;  // "\u00E3" as well as "\u00e3"
    for (QChar c : kSecret)
        upperUnits += QStringLiteral("\\u") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    EXPECT_EQ(secrets.mask(upperUnits), QStringLiteral("***"));
    EXPECT_EQ(secrets.mask(QStringLiteral("a tok-8842 b tok c Pa s")), QStringLiteral("a *** b *** c Pa s"));
    EXPECT_EQ(Secrets{}.mask(QStringLiteral("neatins")), QStringLiteral("neatins"));
}

// An address is shown from its parts: no user info or fragment, a path
// segment or query item that holds a secret (decoded) as ***, the rest as
// sent, "%2F" included.
TEST(Secrets, ShownAddressesHideSecretParts)
{
    const QString key = QString::fromUtf8("k/&=%+ș @");
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(key));
    QString formEncoded = QString::fromLatin1(QUrl::toPercentEncoding(key, " "));
    formEncoded.replace(QLatin1Char(' '), QLatin1Char('+'));
    const struct {
        QString url;
        QString shown;
    } cases[] = {
        {"https://ana:pw@h.ro:8443/a%2Fb/" + encoded + "/c?x=1&key=" + encoded + "&y=2#frag",
         "https://h.ro:8443/a%2Fb/***/c?x=1&key=***&y=2"},
        {"http://h.ro/s?key=" + formEncoded, "http://h.ro/s?key=***"},
        {"http://h.ro/s?pre" + encoded + "post=1&z", "http://h.ro/s?***&z"},
        {"http://h.ro/statusawb/" + encoded, "http://h.ro/statusawb/***"},
        {"http://h.ro/fara/secret?q=%C8%99", "http://h.ro/fara/secret?q=%C8%99"},
    };
    const Secrets secrets{key};
    for (const auto& c : cases) {
        const QUrl url(c.url, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << qPrintable(c.url);
        EXPECT_EQ(secrets.shownUrl(url), c.shown);
    }
}

}  // namespace kwr::test
