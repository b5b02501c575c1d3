#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Gestion Commerciale"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Gestion Commerciale"));
    w.show();
    return app.exec();
}
