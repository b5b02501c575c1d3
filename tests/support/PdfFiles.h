#pragma once
// Reading back what the printing and report layers write: the text and pages of
// a PDF file, a member of an .xlsx (zip) file, and a model of sample articles.
#include <QByteArray>
#include <QRectF>
#include <QStandardItemModel>
#include <QString>
#include <vector>

// Text of a PDF file as pdftotext reads it (layout kept); empty when it fails.
QString PdfText(const QString& file);
// A word of a PDF page where it is painted, as pdftotext -bbox finds it (its
// box in points from the page's top left).
struct PdfWord {
    int page = 0; // from 1
    QRectF box;
    QString text;
};
std::vector<PdfWord> PdfWords(const QString& file);
// Pairs of words of a page painted over each other (by more than a sliver):
// "page 1: 'SARL' over 'Oued'".
QStringList PdfWordOverlaps(const std::vector<PdfWord>& words);
// Number of pages pdfinfo finds in a PDF file; -1 when it fails.
int PdfPageCount(const QString& file);
// One member of a zip file (an .xlsx part); empty when missing.
QByteArray ZipMember(const QString& file, const char* member);
// A model of n rows: CODE "A001".., DESIG "Article n", FAM "F" + n/10, PRIX n.
void FillArticles(QStandardItemModel& m, int n);
