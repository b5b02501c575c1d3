#pragma once
// Qt's own texts (the file, folder and printer dialogs, standard buttons, the
// edit fields' context menus) in French, from the translations Qt installs
// (Debian package qt6-translations-l10n).

// Installs the French catalogue of Qt's own texts on the application; false
// when it is not installed (the texts then stay in English).
bool LoadQtFrenchTranslations();
