// Writes a year of a shop's data (YearDossier.h) as the year database of a
// dossier, for trying the program with its lists and listings full.
//
//   make_year_dossier <database file>
//
// The year is generated once into the benchmarks' cache and copied to the file
// given, readable and writable by its owner only. An existing file is left as
// it is (the program never loses a dossier's database).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage : make_year_dossier <fichier de la base>\n");
        return 2;
    }
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (QFileInfo::exists(target)) {
        std::fprintf(stderr, "La base %s existe déjà : elle est laissée telle quelle.\n", qPrintable(target));
        return 1;
    }
    const QString source = bench::yearDossierPath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString partial = target + QStringLiteral(".copie");
    QFile::remove(partial);
    if (!QFile::copy(source, partial) || !QFile(partial).setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        !QFile::rename(partial, target)) {
        QFile::remove(partial);
        std::fprintf(stderr, "La base %s n'a pas pu être écrite.\n", qPrintable(target));
        return 1;
    }
    // Nobody is registered in it yet: its first start asks for the
    // administrator's password, as a new dossier's does.
    try {
        fb::Connection c;
        c.Open(target, WC().DbUser, WC().DbPassword);
        MarkFirstAccountPending(c);
        c.Commit();
        c.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "La base %s n'a pas pu être préparée : %s\n", qPrintable(target), e.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(target));
    return 0;
}
