// The exchange records: each field at its offset, byte for byte as another
// installation writes it; dates and amounts exact at their limits; malformed
// files refused before anything is read into the database.
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include "maintenance/ExchangeRecords.h"

using namespace exch;

namespace {

// A record built by hand, field by field, from the published layout.
struct Raw {
    // The zero fill is part of the expectation: bytes that no setter touches, such as the gaps
    // between fields, must come out of the encoder as zero too, or the comparison fails.
    explicit Raw(int size) : b(size, '\0') {}
    Raw& i32(int at, qint32 v) {
        qToLittleEndian<qint32>(v, b.data() + at);
        return *this;
    }
    Raw& i16(int at, qint16 v) {
        qToLittleEndian<qint16>(v, b.data() + at);
        return *this;
    }
    Raw& byte(int at, int v) {
        b[at] = char(v);
        return *this;
    }
    // Amounts are whole numbers of ten-thousandths, so 12 is written as 120000 and no
    // floating-point rounding enters the expected bytes.
    Raw& amount(int at, qint64 tenThousandths) {
        qToLittleEndian<qint64>(tenThousandths, b.data() + at);
        return *this;
    }
    // The bits of the double go through an integer so that their byte order is fixed on every
    // host, as it is for the whole numbers.
    Raw& dbl(int at, double d) {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        qToLittleEndian<quint64>(bits, b.data() + at);
        return *this;
    }
    // Writes a length byte, then the characters. The text must already be in the file's code page,
    // hence escapes such as \xE9 in the tests, and the caller keeps it within its field, whose
    // width is not known here.
    Raw& text(int at, const QByteArray& s) {
        b[at] = char(s.size());
        std::memcpy(b.data() + at + 1, s.constData(), size_t(s.size()));
        return *this;
    }
    QByteArray b;
};

// The six amounts all differ, so two fields swapped by the encoder show up. The raw values -5 and
// 1 stand for -0.0005 and 0.0001, which would vanish if an amount were rounded to two decimals on
// the way.
TExchangeDocRec sampleHeader() {
    TExchangeDocRec h;
    h.Kind = "V";
    h.NoFact = "000123";
    h.RecType = 0;
    h.PartyId = 4711;
    h.PartyName = QStringLiteral("Société Générale d'Alger");
    h.DFact = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15));
    h.MP = 1;
    h.Bnq = "BNA";
    h.Chq = "CHQ-998";
    h.Avoir = -1;
    h.MtVerse = Money::fromRaw(12345678);
    h.MtHt = Money::fromRaw(10000000);
    h.MtTva = Money::fromRaw(1900000);
    h.MtRemise = Money::fromRaw(-5);
    h.MtTmb = Money::fromRaw(119000);
    h.MtTh = Money::fromRaw(1);
    return h;
}

// Fields that belong to a header, such as the party, keep their defaults here. The raw amounts
// read as a quantity of 2.5, prices of 450 and 520, and a VAT rate of 19.
TExchangeDocRec sampleLine() {
    TExchangeDocRec l;
    l.Kind = "H";
    l.NoFact = "00042";
    l.RecType = 1;
    l.IdArt = 77;
    l.Num = 3;
    l.CodeB = "6131234567890";
    l.Avoir = 1;
    l.Desig = QStringLiteral("Huile végétale 5L");
    l.Ref = "HV5";
    l.IdFam = 12;
    l.IdDepot = -1;
    l.FamLibelle = QStringLiteral("Épicerie");
    l.Cond = 6;
    l.Emballage = "Carton";
    l.Um = "U";
    l.Qte = Money::fromRaw(25000);
    l.PrixAchat = Money::fromRaw(4500000);
    l.PrixVente = Money::fromRaw(5200000);
    l.Tva = Money::fromRaw(190000);
    l.Remise = Money::fromRaw(25000);
    l.TxHuile = Money::fromRaw(1500);
    l.Ctl = "1";
    return l;
}

// The brand is -1 with an empty label, so the record carries both a negative 16-bit id and a text
// of length zero. The raw stock of -7500 is -0.75.
TExchangeArtRec sampleArticle() {
    TExchangeArtRec a;
    a.IdArt = 1500;
    a.CodeB = "6130000000017";
    a.IsPerissable = 1;
    a.Ref = "REF-1";
    a.IdFam = 3;
    a.FamLibelle = QStringLiteral("Boissons");
    a.IdMark = -1;
    a.MarkLibelle = QString();
    a.Desig = QStringLiteral("Eau minérale 1.5L");
    a.Rayon = "R2";
    a.Cond = Money(12);
    a.Emballage = "Pack";
    a.IdEmballage = 2;
    a.EmbLibelle = "Casier";
    a.EmbNoOrd = 10;
    a.EmbDiminutif = "CAS";
    a.EmbPrix = Money(150);
    a.Um = "Bt";
    a.PVente = Money::fromRaw(350000);
    a.StkAl = Money(5);
    a.QtSt = Money::fromRaw(-7500);
    a.PHa = Money::fromRaw(280000);
    a.Tva = Money(19);
    a.Pv1 = Money(1);
    a.Pv2 = Money(2);
    a.Pv3 = Money(3);
    a.Pv4 = Money(4);
    a.Pv5 = Money(5);
    a.TxHuile = Money::fromRaw(3);
    a.BarcodeList = "111;222;";
    return a;
}

} // namespace

// The expected bytes are built by Raw alone, without the decoder. A wrong offset used alike by
// encoder and decoder would pass the round-trip test but fails here. Comparing as hex keeps a
// failure readable, since the records hold many zero bytes.
TEST(ExchangeRecordsTest, DocumentRecordsEqualTheLayoutByteForByte) {
    Raw h(kDocRecordSize);
    h.text(0, "V").text(2, "000123").byte(12, 0);
    h.i32(16, 4711).text(20, "Soci\xE9t\xE9 G\xE9n\xE9rale d'Alger");
    // The 45356 whole days reach 5 March 2024, and 14:30:15 is second 52215 of 86400, about 0.6043
    // of a day.
    h.dbl(88, 45356.0 + (14 * 3600 + 30 * 60 + 15) / 86400.0);
    h.byte(96, 1).text(97, "BNA").text(118, "CHQ-998").byte(139, 0xFF);
    h.amount(144, 12345678).amount(152, 10000000).amount(160, 1900000).amount(168, -5);
    h.amount(176, 119000).amount(184, 1);
    EXPECT_EQ(EncodeDocRec(sampleHeader()).toHex(), h.b.toHex());

    // A line has the size of a header but another layout: the number at 16 is the party in a
    // header and the article in a line, and byte 12 tells them apart. The eight bytes from 448 are
    // not set, so the encoder must leave them zero.
    Raw l(kDocRecordSize);
    l.text(0, "H").text(2, "00042").byte(12, 1);
    l.i32(16, 77).i32(20, 3).text(24, "6131234567890").byte(45, 1);
    l.text(46, "Huile v\xE9g\xE9tale 5L").text(247, "HV5");
    l.i32(280, 12).i32(284, -1).text(288, "\xC9picerie").i32(352, 6);
    l.text(356, "Carton").text(377, "U");
    l.amount(400, 25000).amount(408, 4500000).amount(416, 5200000).amount(424, 190000);
    l.amount(432, 25000).amount(440, 1500).text(456, "1");
    EXPECT_EQ(EncodeDocRec(sampleLine()).toHex(), l.b.toHex());
}

TEST(ExchangeRecordsTest, ArticleRecordEqualsTheLayoutByteForByte) {
    Raw a(kArtRecordSize);
    a.i32(0, 1500).text(4, "6130000000017").byte(25, 1).text(26, "REF-1");
    // Unlike the document line, which stores its family in four bytes, the article record keeps
    // its family, brand and packaging ids in two, so their range ends at 32767.
    a.i16(88, 3).text(90, "Boissons").i16(152, -1).text(154, "");
    a.text(215, "Eau min\xE9rale 1.5L").text(416, "R2").amount(440, 120000).text(448, "Pack");
    a.i16(470, 2).text(472, "Casier").i16(534, 10).text(536, "CAS").amount(560, 1500000);
    a.text(568, "Bt").amount(592, 350000).amount(600, 50000).amount(608, -7500).amount(616, 280000);
    a.amount(624, 190000).amount(632, 10000).amount(640, 20000).amount(648, 30000).amount(656, 40000);
    a.amount(664, 50000).amount(672, 3).text(680, "111;222;");
    EXPECT_EQ(EncodeArtRec(sampleArticle()).toHex(), a.b.toHex());
}

TEST(ExchangeRecordsTest, EveryFieldRoundTripsAtItsLimits) {
    TExchangeDocRec h = sampleHeader();
    TExchangeDocRec back;
    QString err;
    ASSERT_TRUE(DecodeDocRec(EncodeDocRec(h), back, &err)) << err.toStdString();
    EXPECT_EQ(back, h);

    h.PartyId = std::numeric_limits<qint32>::min();
    // MP and Avoir are signed single bytes, so -128 must survive as such; IsPerissable, further
    // down, is unsigned and reaches 255.
    h.MP = -128;
    h.Avoir = 127;
    h.MtHt = Money::fromRaw(std::numeric_limits<qint64>::max());
    h.MtTva = Money::fromRaw(std::numeric_limits<qint64>::min());
    h.PartyName = QString(60, QChar(0xFF)); // ÿ, the last byte of the code page
    h.DFact = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    ASSERT_TRUE(DecodeDocRec(EncodeDocRec(h), back, &err));
    EXPECT_EQ(back, h);

    TExchangeDocRec l = sampleLine();
    l.IdArt = std::numeric_limits<qint32>::max();
    l.Desig = QString(200, QLatin1Char('D'));
    l.Ctl = QString();
    // The same target is reused after holding a header, so the comparison also shows that nothing
    // left from that header makes the line differ. The null Ctl comes back as an empty text, which
    // Qt counts as equal to a null one.
    ASSERT_TRUE(DecodeDocRec(EncodeDocRec(l), back, &err));
    EXPECT_EQ(back, l);

    TExchangeArtRec a = sampleArticle();
    a.IdFam = std::numeric_limits<qint16>::min();
    a.EmbNoOrd = std::numeric_limits<qint16>::max();
    a.IsPerissable = 255;
    a.BarcodeList = QString(254, QLatin1Char('9'));
    TExchangeArtRec aback;
    ASSERT_TRUE(DecodeArtRec(EncodeArtRec(a), aback, &err));
    EXPECT_EQ(aback, a);
}

// Before day zero the fraction is still a time counted forward from midnight, but it takes the
// sign of the day. 29 December 1899 at 06:00 is day -1 with 0.25, written -1.25; adding the two
// plainly would give -0.75, which is another moment.
TEST(ExchangeRecordsTest, DatesAreDaysSince30December1899ExactToTheSecond) {
    struct Case {
        QDateTime at;
        double days;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 31), QTime(12, 0)), 1.5},
        {QDateTime(QDate(1900, 1, 1), QTime(6, 0)), 2.25},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25}, // the time keeps the sign of the day
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 45356.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DateToExchange(c.at), c.days) << c.at.toString().toStdString();
        EXPECT_EQ(DateFromExchange(c.days), c.at) << c.days;
    }
    // Every second of a day comes back as itself.
    for (int s = 0; s < 86400; s += 7) {
        // Most seconds have no exact binary fraction of a day, so the decoder has to round, as
        // truncating could land one second early. The step of 7 tries 12343 times of the day, up
        // to 23:59:54; the check after the loop adds 23:59:59.
        const QDateTime at(QDate(2031, 7, 14), QTime(0, 0).addSecs(s));
        ASSERT_EQ(DateFromExchange(DateToExchange(at)), at) << s;
    }
    const QDateTime last(QDate(2024, 12, 31), QTime(23, 59, 59));
    EXPECT_EQ(DateFromExchange(DateToExchange(last)), last);
    // A time a writer stored with milliseconds rounds to the nearest second,
    // midnight carrying over to the next day.
    EXPECT_EQ(DateFromExchange(45356.0 + 86399.7 / 86400.0), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    // An invalid date is written as day zero. The reader cannot tell it from a real one: as the
    // first case shows, 0.0 comes back as 30 December 1899 at midnight, not as an invalid date.
    EXPECT_EQ(DateToExchange(QDateTime()), 0.0);
}

TEST(ExchangeRecordsTest, TextsAreCutToTheirFieldAndOutsideCharactersMarked) {
    TExchangeDocRec h = sampleHeader();
    h.NoFact = "1234567";
    h.PartyName = QString(70, QLatin1Char('N'));
    h.Bnq = QStringLiteral("Banque €"); // € is 0x80 in the code page
    TExchangeDocRec back;
    ASSERT_TRUE(DecodeDocRec(EncodeDocRec(h), back, nullptr));
    EXPECT_EQ(back.NoFact, "123456");
    EXPECT_EQ(back.PartyName, QString(60, QLatin1Char('N')));
    EXPECT_EQ(back.Bnq, QStringLiteral("Banque €"));
    // The field's length byte is at 97 and its text starts at 98. The seven characters of "Banque
    // " fill 98 to 104, which puts the euro sign at 105. The cast is needed because a plain char
    // may be signed and would then compare as -128.
    EXPECT_EQ(quint8(EncodeDocRec(h)[97 + 8]), 0x80);

    TExchangeDocRec l = sampleLine();
    l.Desig = QString(250, QLatin1Char('x'));
    l.Ref = QStringLiteral("Ω-7"); // not in the code page
    ASSERT_TRUE(DecodeDocRec(EncodeDocRec(l), back, nullptr));
    EXPECT_EQ(back.Desig.size(), 200);
    // The replacement is one character for one, so the rest of the text keeps its place.
    EXPECT_EQ(back.Ref, "?-7");

    // The barcode list loses its tail, even in the middle of a code.
    TExchangeArtRec a = sampleArticle();
    QString list;
    for (int i = 0; i < 20; ++i) list += QStringLiteral("6130000000%1;").arg(i, 3, 10, QLatin1Char('0'));
    a.BarcodeList = list; // 20 x 14 = 280 characters
    TExchangeArtRec aback;
    ASSERT_TRUE(DecodeArtRec(EncodeArtRec(a), aback, nullptr));
    // Each code takes 14 characters with its separator, so 18 whole codes fill 252 of the 254. The
    // last two characters are the "61" that begins the nineteenth code, left without a closing
    // semicolon.
    EXPECT_EQ(aback.BarcodeList, list.left(254));
    EXPECT_FALSE(aback.BarcodeList.endsWith(QLatin1Char(';')));
}

TEST(ExchangeRecordsTest, HeaderAndLinesFollowEachOtherInTheFile) {
    QByteArray file;
    const int lines[] = {3, 1};
    std::vector<TExchangeDocRec> written;
    for (int d = 0; d < 2; ++d) {
        TExchangeDocRec h = sampleHeader();
        h.NoFact = QString::number(d + 1);
        written.push_back(h);
        for (int n = 1; n <= lines[d]; ++n) {
            // These lines are of kind H under headers of kind V, and the reader takes them: it
            // checks how records follow each other, while matching kinds is left to the import's
            // own checks.
            TExchangeDocRec l = sampleLine();
            l.NoFact = h.NoFact;
            l.Num = n;
            written.push_back(l);
        }
    }
    for (const auto& r : written) file += EncodeDocRec(r);
    // Two headers and four lines make six records of 464 bytes.
    EXPECT_EQ(file.size(), 2784);
    std::vector<TExchangeDocRec> read;
    QString err;
    ASSERT_TRUE(ReadDocFile(file, read, &err)) << err.toStdString();
    EXPECT_EQ(read, written);
    // The vector still holds the six records just read, so an empty file must both succeed and
    // clear it.
    ASSERT_TRUE(ReadDocFile(QByteArray(), read, &err));
    EXPECT_TRUE(read.empty());
}

TEST(ExchangeRecordsTest, MalformedFilesAreRefusedNamingTheRecord) {
    const QByteArray header = EncodeDocRec(sampleHeader());
    const QByteArray line = EncodeDocRec(sampleLine());
    QByteArray longDesig = line;
    // Byte 46 is the length of Desig, which holds 200 characters, so 201 is the first value to
    // refuse. Trusting it would read into the next field.
    longDesig[46] = char(201);
    QByteArray unknownType = line;
    unknownType[12] = char(2);
    QByteArray longKind = header;
    longKind[0] = char(2);

    struct Case {
        const char* name;
        QByteArray content;
        const char* expected;
    } cases[] = {
        {"partial record", header + line.left(100), "n° 2 est incomplet"},
        {"length byte beyond its field", header + longDesig, "n° 2 : la longueur du champ DESIG (201)"},
        {"unknown record type", header + line + unknownType, "n° 3 : type d'enregistrement inconnu (2)"},
        {"line before any header", line + header, "n° 1 : une ligne précède"},
        {"kind longer than one letter", longKind, "n° 1 : la longueur du champ Kind"},
    };
    // Several cases begin with sound records before the faulty one, yet the output must stay
    // empty: a caller never receives part of a file. Records are numbered from 1 in the messages.
    for (const Case& c : cases) {
        std::vector<TExchangeDocRec> out;
        QString err;
        EXPECT_FALSE(ReadDocFile(c.content, out, &err)) << c.name;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.expected))) << c.name << ": " << err.toStdString();
        EXPECT_TRUE(out.empty()) << c.name;
    }

    QByteArray art = EncodeArtRec(sampleArticle());
    std::vector<TExchangeArtRec> arts;
    QString err;
    // The barcode list, with its length byte at 680 and up to 254 characters, ends at byte 934.
    // The second copy, cut to 935 bytes, therefore holds every field in full and is still refused,
    // because the record's size decides.
    EXPECT_FALSE(ReadArtFile(art + art.left(935), arts, &err));
    EXPECT_TRUE(err.contains(QStringLiteral("n° 2 est incomplet"))) << err.toStdString();
    // A length byte can say 255, one more than the list holds, so even this field needs its length
    // checked.
    art[680] = char(255);
    EXPECT_FALSE(ReadArtFile(art, arts, &err));
    EXPECT_TRUE(err.contains(QStringLiteral("BarcodeList (255)"))) << err.toStdString();
}
