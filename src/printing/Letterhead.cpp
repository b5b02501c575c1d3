#include "printing/Letterhead.h"
#include "core/UDossier.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/IniFile.h"
#include "printing/DocBlocks.h"

using namespace report;

namespace {
// The name's designed size, and the smallest of the letterhead's own sizes it
// steps down to, a point at a time, for a name too long for its line.
constexpr double NamePt = 20;
constexpr double NameFloorPt = 12;
} // namespace

QString InstallationShelfMark() {
    IniFile ini(ProgramIniFile());
    return ini.ReadString(QStringLiteral("INSTALLATION"), QStringLiteral("SHELF_MARK")).trimmed();
}

void AddFixedLetterhead(Band& b, double width) {
    b.addPicture(QStringLiteral("fxLogo"), {0, 4, 110, 96}, QImage());
    b.addText(QStringLiteral("fxName"), {120, 4, width - 250, 30}, QString(),
              ReportFont(QStringLiteral("Times New Roman"), NamePt, Bold | Italic));
    b.addText(QStringLiteral("fxShelf"), {width - 125, 4, 125, 14}, QString(),
              ReportFont(QStringLiteral("Verdana"), 7, Italic), Qt::AlignRight | Qt::AlignTop);
    b.addText(QStringLiteral("fxActivity"), {120, 38, width - 120, 20}, QString(),
              ReportFont(QStringLiteral("Times New Roman"), 13, Italic));
    Element* adr = b.addText(QStringLiteral("fxAddress"), {120, 62, width - 120, 16}, QString(),
                             ReportFont(QStringLiteral("Arial"), 9));
    adr->wrap = true;
    b.addText(QStringLiteral("fxContact"), {120, 80, width - 120, 16}, QString(),
              ReportFont(QStringLiteral("Arial"), 9));
    b.addText(QStringLiteral("fxRegs1"), {120, 98, width - 120, 14}, QString(),
              ReportFont(QStringLiteral("Verdana"), 7));
    b.addText(QStringLiteral("fxRegs2"), {120, 113, width - 120, 14}, QString(),
              ReportFont(QStringLiteral("Verdana"), 7));
    b.addLine(QStringLiteral("fxRule1"), {0, 133, width, 3}, 1);
    b.addLine(QStringLiteral("fxRule2"), {0, 137, width, 5}, 3);
}

namespace {
// The company name on its line beside the logo, at its designed size. A name
// too long for it takes the shelf mark's room when no shelf mark is printed,
// then the largest of the letterhead's smaller sizes at which it fits: the
// letterhead never grows, the activity line stands right below.
void fitName(Band& b) {
    Element& name = b[QStringLiteral("fxName")];
    const Element& shelf = b[QStringLiteral("fxShelf")];
    name.text = PrintedCompanyName();
    name.rect.setRight(shelf.rect.left() - 5);
    name.font.setPointSizeF(NamePt);
    if (ReportTextWidth(name.font, name.text.trimmed()) <= name.rect.width()) return;
    if (shelf.text.trimmed().isEmpty()) name.rect.setRight(shelf.rect.right());
    SizeToLine(name, NamePt, NameFloorPt);
}
} // namespace

void FillFixedLetterhead(Band& b) {
    const WorkingContext& wc = WC();
    const QImage logo = LoadLogo();
    Element& img = b[QStringLiteral("fxLogo")];
    img.picture = logo;
    img.visible = !logo.isNull();
    b[QStringLiteral("fxShelf")].text = InstallationShelfMark();
    fitName(b);
    b[QStringLiteral("fxActivity")].text = wc.CompanyActivity;
    b[QStringLiteral("fxAddress")].text =
        wc.CompanyAddress + (wc.CompanyCity.isEmpty() ? QString() : QStringLiteral(", ") + wc.CompanyCity);
    QStringList contact;
    if (!wc.CompanyPhone.trimmed().isEmpty()) contact << QStringLiteral("Tél. : ") + wc.CompanyPhone.trimmed();
    if (!wc.CompanyFax.trimmed().isEmpty()) contact << QStringLiteral("Fax : ") + wc.CompanyFax.trimmed();
    b[QStringLiteral("fxContact")].text = contact.join(QStringLiteral("   "));
    auto caption = [](const char* cap, const QString& v) {
        return v.trimmed().isEmpty() ? QString() : QString::fromUtf8(cap) + v.trimmed();
    };
    QStringList r1{caption("R.C : ", wc.CompanyRC), caption("M.F : ", wc.CompanyMF)};
    QStringList r2{caption("A.I : ", wc.CompanyAI), caption("N.I.S : ", wc.CompanyNIS),
                   caption("RIB : ", wc.CompanyRIB)};
    r1.removeAll(QString());
    r2.removeAll(QString());
    b[QStringLiteral("fxRegs1")].text = r1.join(QStringLiteral("   "));
    b[QStringLiteral("fxRegs2")].text = r2.join(QStringLiteral("   "));
}
