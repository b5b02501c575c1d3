// Numeric fields: what a user types with a decimal comma or point, blanks between
// thousands, and the mistakes that must be refused with a message.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include "support/TestEnv.h"
#include "ui/UEditHelpers.h"

namespace {

// The name is handed to SCOPED_TRACE, so a failed check tells which kind of field it came from.
struct Kind {
    const char* name;
    // Filled in the order decimals, negative allowed, digits before the comma: {2, false, 3}
    // refuses "1234" with its four digits, and {0, true, 12} takes "-3".
    NumericFormat format;
};

// The kinds of numeric field the windows use.
const Kind kKinds[] = {
    {"amount with 2 decimals", {2, false, 12}},
    {"amount with 4 decimals", {4, false, 12}},
    {"whole number", {0, false, 12}},
    {"signed whole number", {0, true, 12}},
};

// What one field showed and told at two moments: after the last key, then after a save read the
// same field. The two lists of messages stay apart so that a test can tell a refusal made while
// typing from one made by the save.
struct Typed {
    QString shown;
    // Without a value when the text left in the field is no number the format accepts.
    std::optional<Money> value;
    QStringList messages; // told while typing
    std::optional<Money> saved; // what a save reads (CheckedNumber)
    QStringList saveMessages; // told by that save
    QString shownAfterSave;
};

// Types the keys one by one into a new field, so that the check made at each key sees every
// unfinished text on the way, then reads the field as a save does. The field dies with w on
// return, so everything a test needs is copied into the result.
Typed typeInto(const NumericFormat& f, const QString& keys) {
    QWidget w;
    QLineEdit* ed = NumericEdit(&w, "edNum", f);
    // In place before the first key, since a refusal is told at the key that causes it.
    MsgBoxScript box;
    ed->setFocus();
    QTest::keyClicks(ed, keys);
    // Filled in the order of Typed's members. The last three stay empty until the save below, and
    // the messages of typing are copied before the second script starts.
    Typed t{ed->text(), NumericValue(ed), box.texts(), {}, {}, {}};
    // A script of its own, so that t.saveMessages holds just what CheckedNumber tells.
    MsgBoxScript atSave;
    t.saved = CheckedNumber(ed);
    t.saveMessages = atSave.texts();
    // Read again after the save, to show whether a refused text was left for correction.
    t.shownAfterSave = ed->text();
    return t;
}

// The result of parse is used unchecked, so s must be a valid number written with a decimal point,
// as "1250.75".
Money m(const char* s) { return *Money::parse(QString::fromLatin1(s)); }

} // namespace

TEST(NumericEdit, CommaPointAndBlankThousandsInEveryKindOfField) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        // Splits the expectations: with decimals a single comma or point belongs to the number,
        // while in a whole-number field it is already the mistake.
        const bool decimals = k.format.decimals > 0;
        {
            const Typed t = typeInto(k.format, QStringLiteral("12,5"));
            if (decimals) {
                EXPECT_EQ(t.shown, QStringLiteral("12,5"));
                EXPECT_EQ(t.value, m("12.5"));
                EXPECT_TRUE(t.messages.isEmpty());
            } else {
                // The comma is refused with a word and stays where it was typed.
                EXPECT_EQ(t.shown, QStringLiteral("12,5"));
                EXPECT_FALSE(t.value.has_value());
                // ASSERT and not EXPECT, because the next check reads messages[0], which an empty
                // list does not have.
                ASSERT_EQ(t.messages.size(), 1);
                EXPECT_EQ(t.messages[0],
                          QStringLiteral("Ce champ n'accepte que des nombres entiers, sans virgule ni "
                                         "point !"));
            }
        }
        {
            const Typed t = typeInto(k.format, QStringLiteral("12.5"));
            if (decimals) {
                EXPECT_EQ(t.value, m("12.5"));
                EXPECT_TRUE(t.messages.isEmpty());
            } else {
                // The 5 typed after the refused point brings no second message, though the text is
                // still wrong.
                EXPECT_EQ(t.messages.size(), 1);
            }
        }
        {
            const Typed t = typeInto(k.format, QStringLiteral("1 250,75"));
            if (decimals) {
                EXPECT_EQ(t.shown, QStringLiteral("1 250,75"));
                EXPECT_EQ(t.value, m("1250.75"));
                EXPECT_TRUE(t.messages.isEmpty());
            } else {
                // One message for the whole text, although two more digits follow the comma.
                EXPECT_EQ(t.messages.size(), 1);
            }
        }
        {
            // The second separator is said at once, once; the field keeps what
            // was typed and holds no number.
            const Typed t = typeInto(k.format, QStringLiteral("12,5,3"));
            EXPECT_EQ(t.shown, QStringLiteral("12,5,3"));
            EXPECT_FALSE(t.value.has_value());
            // A whole-number field passes through "12,5" on the way and has told its message at
            // the first comma. The second comma must add none, so the count is 1 for all kinds.
            ASSERT_EQ(t.messages.size(), 1);
            if (decimals) {
                EXPECT_EQ(t.messages[0],
                          QStringLiteral("Le nombre a déjà un séparateur décimal : une seule virgule "
                                         "(ou un seul point) est acceptée !"));
            }
        }
        {
            const Typed t = typeInto(k.format, QStringLiteral("12a"));
            EXPECT_EQ(t.shown, QStringLiteral("12a"));
            ASSERT_EQ(t.messages.size(), 1);
            // Just the start is compared, because the end of the sentence differs: a field with
            // decimals goes on to mention the comma, a whole-number field says it takes digits
            // only.
            EXPECT_TRUE(t.messages[0].startsWith(QStringLiteral("« a » n'est pas accepté")));
        }
    }
}

// A paste brings the whole text in one change, where typing brings a change for each key, so the
// refusal must come from the complete text.
TEST(NumericEdit, PastingAWrongNumberIsToldAndKept) {
    QWidget w;
    QLineEdit* ed = NumericEdit(&w, "edNum", 2);
    MsgBoxScript box;
    ed->setText(QStringLiteral("7"));
    // The paste must replace the 7. Without the selection it would be added at the end and give
    // "712,5,3".
    ed->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("12,5,3"));
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ed->text(), QStringLiteral("12,5,3"));
    EXPECT_FALSE(NumericValue(ed).has_value());
    EXPECT_EQ(box.texts().size(), 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("1 250,75"));
    // Selects the refused text, so that the good number takes its place.
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(NumericValue(ed), m("1250.75"));
}

// Calls the rule directly on a text and a format, without a field. The same text can pass or fail
// by format: "-3" is refused by two and accepted by signedInt, and "12e3" gets a different
// sentence from each.
TEST(NumericEdit, RefusalsOfEachRule) {
    // small allows three digits before the comma, so that a text as short as "1234" reaches the
    // size rule.
    const NumericFormat two{2, false, 12}, signedInt{0, true, 12}, small{2, false, 3};
    const struct {
        QString text;
        NumericFormat f;
        QString why; // empty: accepted
    } cases[] = {
        {"12,5", two, ""},
        {"12.5", two, ""},
        {"1 250,75", two, ""},
        {"1\u00a0250,75", two, ""},
        {",5", two, ""},
        {"12,5,3", two, "Le nombre a déjà un séparateur décimal : une seule virgule (ou un seul point) est acceptée !"},
        {"1.2,75", two, "Le nombre a déjà un séparateur décimal : une seule virgule (ou un seul point) est acceptée !"},
        {"12,555", two, "Ce champ accepte au plus 2 décimales !"},
        {"-3", two, "Ce champ n'accepte pas de nombre négatif !"},
        {"-3", signedInt, ""},
        {"3-", signedInt, "Le signe « - » n'est accepté qu'au début du nombre !"},
        {"1234", small, "Le nombre est trop grand : au plus 3 chiffres avant la virgule !"},
        {"12e3", two,
         "« e » n'est pas accepté : tapez des chiffres, avec une virgule (ou un point) avant les décimales !"},
        {"12e3", signedInt, "« e » n'est pas accepté : ce champ n'accepte que des chiffres !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(NumericRefusal(c.text, c.f), c.why);
    }
}

TEST(NumericEdit, ValuesAreExactAndWholeNumbersReadAsIntegers) {
    QWidget w;
    QLineEdit* ed = NumericEdit(&w, "edNum", 4);
    ed->setText(QStringLiteral("0,1234"));
    // raw() counts ten-thousandths: 0.1234 x 10000 = 1234.
    EXPECT_EQ(NumericValue(ed)->raw(), 1234);
    ed->setText(QStringLiteral("-")); // a program's wrong text is not answered with a message
    EXPECT_FALSE(NumericValue(ed).has_value());
    // NumericAmount gives zero where NumericValue gives nothing, so its result alone does not tell
    // a wrong text from a typed 0.
    EXPECT_EQ(NumericAmount(ed), Money());
    QLineEdit* whole = NumericEdit(&w, "edWhole", 0, true);
    whole->setText(QStringLiteral("-2"));
    bool ok = false;
    EXPECT_EQ(NumericInt(whole, &ok), -2);
    EXPECT_TRUE(ok);
    whole->setText(QString());
    // ok is still true from the call before, so the false below shows that an empty field sets it.
    NumericInt(whole, &ok);
    EXPECT_FALSE(ok);
}

// A reading ends in one of three ways: a value and no refusal, a refusal and no value, or neither
// for an empty or blank text.
TEST(NumericEdit, OneReadingOfEveryTypedNumber) {
    const NumericFormat two{2, true, 12};
    // This format brings its own upper limit and puts "Quantité : " before its refusals. It takes
    // no negative number, so "-0" meets the sign rule here, while two, which allows a sign,
    // answers that zero is written without one.
    const NumericFormat quantity = QuantityFormat(4);
    const NumericFormat discount = RateFormat(QStringLiteral("Remise %"));
    // Once blanks are used, the groups after the first must have three digits and the first at
    // most three: "1 23" and "1 234 56,5" end in a group of two, and "1234 567" starts with four.
    // The cases replace the small first letter by "L" + mid(1).
    const QString grouping = QStringLiteral("les chiffres se groupent par trois entre les blancs (« 1 234,50 ») !");
    const struct {
        QString text;
        NumericFormat f;
        const char* value; // nullptr: refused (or empty, when why is empty too)
        QString why;
    } cases[] = {
        {"12,5", two, "12.5", ""},
        {"12.5", two, "12.5", ""},
        {"1 234,50", two, "1234.5", ""},
        {"1\u00a0234,50", two, "1234.5", ""},
        {"1\u202f234\u202f567.5", two, "1234567.5", ""},
        {" +3 ", two, "3", ""},
        {"-3,25", two, "-3.25", ""},
        {",5", two, "0.5", ""},
        {"7,", two, "7", ""},
        {"", two, nullptr, ""},
        {"   ", two, nullptr, ""},
        {"1,5,3", two, nullptr,
         "Le nombre a déjà un séparateur décimal : une seule virgule (ou un seul point) est acceptée !"},
        {"12a5", two, nullptr,
         "« a » n'est pas accepté : tapez des chiffres, avec une virgule (ou un point) avant les décimales !"},
        {"1e15", two, nullptr,
         "« e » n'est pas accepté : tapez des chiffres, avec une virgule (ou un point) avant les décimales !"},
        {"-0", two, nullptr, "« -0 » n'est pas un nombre : zéro s'écrit sans signe !"},
        {"-0,00", two, nullptr, "« -0,00 » n'est pas un nombre : zéro s'écrit sans signe !"},
        {"1 23", two, nullptr, "L" + grouping.mid(1)},
        {"1234 567", two, nullptr, "L" + grouping.mid(1)},
        {"1 234 56,5", two, nullptr, "L" + grouping.mid(1)},
        {"-", two, nullptr, "Tapez un nombre, par exemple « 1 234,50 » !"},
        {",", two, nullptr, "Tapez un nombre, par exemple « 1 234,50 » !"},
        {"+-3", two, nullptr, "Le signe « - » n'est accepté qu'au début du nombre !"},
        {"99 999 999 999,9999", quantity, "99999999999.9999", ""},
        {"100 000 000 000", quantity, nullptr, "Quantité : la valeur ne peut dépasser 99 999 999 999,9999 !"},
        {"-1", quantity, nullptr, "Quantité : Ce champ n'accepte pas de nombre négatif !"},
        {"-0", quantity, nullptr, "Quantité : Ce champ n'accepte pas de nombre négatif !"},
        {"100", discount, "100", ""},
        {"150", discount, nullptr, "Remise % : la valeur ne peut dépasser 100 !"},
        {"12,555", discount, nullptr, "Remise % : Ce champ accepte au plus 2 décimales !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TypedNumber t = ReadTypedNumber(c.text, c.f);
        EXPECT_EQ(t.refusal, c.why);
        // A null value stands both for a refused text and for a blank one. The refusal compared
        // above tells them apart.
        if (c.value)
            EXPECT_EQ(t.value, m(c.value));
        else
            EXPECT_FALSE(t.value.has_value());
    }
}

TEST(NumericEdit, ALimitIsToldAsTypedAndAFieldReadForASaveTellsItsRefusal) {
    // "1" and "15" are within the limit of 100, so the single message comes with the last key, at
    // 150.
    const Typed t = typeInto(RateFormat(QStringLiteral("Remise %")), QStringLiteral("150"));
    EXPECT_EQ(t.shown, QStringLiteral("150"));
    EXPECT_EQ(t.messages, QStringList{QStringLiteral("Remise % : la valeur ne peut dépasser 100 !")});
    EXPECT_FALSE(t.saved.has_value());
    // On the way to a number within the limit, nothing is refused.
    NumericFormat signedQuantity = QuantityFormat(2);
    // Without this the "-" that starts "-0,5" would be refused as a negative number.
    signedQuantity.negative = true;
    // The keys pass through texts that a finished reading refuses, such as "-", "-0", "," and "1
    // 23". While typing they must be let through, as the next key can still make them good.
    for (const char* keys : {"-0,5", ",5", "1 234,5"}) {
        const Typed u = typeInto(signedQuantity, QString::fromUtf8(keys));
        EXPECT_EQ(u.shown, QString::fromUtf8(keys));
        EXPECT_TRUE(u.messages.isEmpty()) << keys;
    }

    QWidget w;
    QLineEdit* ed = NumericEdit(&w, "edQte", QuantityFormat(2));
    MsgBoxScript box;
    // The same kind of unfinished texts, now left as they are when the save reads them: here each
    // is refused.
    for (const char* text : {"1 23", "-0", ","}) {
        ed->setText(QString::fromUtf8(text));
        EXPECT_FALSE(CheckedNumber(ed).has_value()) << text;
    }
    // One message for each of the three texts, told by CheckedNumber, since setText tells nothing
    // itself.
    EXPECT_EQ(box.texts().size(), 3);
    ed->clear();
    EXPECT_EQ(CheckedNumber(ed), Money()); // an empty field is 0, without a word
    ed->setText(QStringLiteral("1 234,5"));
    EXPECT_EQ(CheckedNumber(ed), m("1234.5"));
    // Still 3: neither the empty field nor the good number added a message.
    EXPECT_EQ(box.texts().size(), 3);
}

// Whatever is typed key by key, the field ends with the number typed or with
// the typed text and the field's message; a save reads either that number or
// refuses with the same message, the text left for correction.
TEST(NumericEdit, KeyByKeyTheFieldHoldsTheNumberTypedOrTellsWhyNot) {
    const NumericFormat two{2, false, 12};
    NumericFormat signedTwo = two;
    signedTwo.negative = true;
    // The price format is bounded by a value and not by twelve digits: 9 999 999 999 999,99 has
    // thirteen before the comma and is accepted.
    const NumericFormat price = PriceFormat(QStringLiteral("Prix"));
    // %1 takes the refused character, so the cases name the exact key: x in "0x10", e in "1e400".
    const QString letters = QStringLiteral(
        "« %1 » n'est pas accepté : tapez des chiffres, avec une virgule (ou un point) avant les décimales !");
    const struct {
        const char* typed;
        NumericFormat f;
        const char* value; // nullptr: refused with `why`
        QString why;
    } cases[] = {
        {"1 234,50", two, "1234.5", ""},
        {"1234.5", two, "1234.5", ""},
        {"-12,5", signedTwo, "-12.5", ""},
        {"9 999 999 999 999,99", price, "9999999999999.99", ""},
        {"1,234.50", two, nullptr, "Ce champ accepte au plus 2 décimales !"},
        {"1.234,50", two, nullptr, "Ce champ accepte au plus 2 décimales !"},
        {"-12.5", two, nullptr, "Ce champ n'accepte pas de nombre négatif !"},
        {"12345678901234567890", two, nullptr, "Le nombre est trop grand : au plus 12 chiffres avant la virgule !"},
        {"12345678901234567890", price, nullptr, "Prix : la valeur ne peut dépasser 9 999 999 999 999,99 !"},
        {"0x10", two, nullptr, letters.arg(QLatin1Char('x'))},
        {"5%", two, nullptr, letters.arg(QLatin1Char('%'))},
        {"1e400", two, nullptr, letters.arg(QLatin1Char('e'))},
        {"12,5,3", two, nullptr,
         "Le nombre a déjà un séparateur décimal : une seule virgule (ou un seul point) est acceptée !"},
    };
    // The message belongs to the first key that breaks a rule. "1,234.50" is refused at the 4, its
    // third decimal, before the point arrives, and the long number in two at its thirteenth digit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Typed t = typeInto(c.f, QString::fromUtf8(c.typed));
        EXPECT_EQ(t.shown.toStdString(), c.typed);
        if (c.value) {
            EXPECT_EQ(t.value, m(c.value));
            EXPECT_TRUE(t.messages.isEmpty());
            EXPECT_EQ(t.saved, m(c.value));
            EXPECT_TRUE(t.saveMessages.isEmpty());
        } else {
            EXPECT_FALSE(t.value.has_value());
            // Joined with a bar, the list is checked for number and wording at once: a second
            // message would make the text longer and fail.
            EXPECT_EQ(t.messages.join(u'|').toStdString(),
                      c.why.toStdString()); // told once, at the key that made it wrong
            EXPECT_FALSE(t.saved.has_value());
            // The save judges the complete text and must still give the message told while typing,
            // even for "1,234.50", which also has a second separator.
            EXPECT_EQ(t.saveMessages.join(u'|').toStdString(), c.why.toStdString());
            EXPECT_EQ(t.shownAfterSave.toStdString(), c.typed);
        }
    }
}
