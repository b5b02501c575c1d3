#pragma once
// The rights objects the article and reference-data windows check: the names of
// their main-menu items. Kept in this one place.
#include <QString>

namespace artrights {
inline const QString ListArt = QStringLiteral("mnListArt");
inline const QString Famille = QStringLiteral("mnFamille");
inline const QString Marques = QStringLiteral("mnMarques");
inline const QString FamFcl = QStringLiteral("mnFam_Fcl");
inline const QString FamDep = QStringLiteral("mnFam_Dep");
inline const QString Comm = QStringLiteral("mnComm");
inline const QString Chauffeur = QStringLiteral("mnChauffeur");
inline const QString Camions = QStringLiteral("mnCamions");
inline const QString Depots = QStringLiteral("mnDepots");
inline const QString Wilaya = QStringLiteral("mnWilaya");
inline const QString RegulStock = QStringLiteral("mnRegulStock");
} // namespace artrights
