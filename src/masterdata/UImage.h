#pragma once
// The picture viewer: the picture at its natural size in a scroll area.
#include <QDialog>
#include <QPixmap>

class QLabel;

class TfrmImage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImage(QWidget* parent = nullptr);
    QLabel* xImage = nullptr;
    // Sizes the viewer after the picture and the screen, centred.
    void SetPicture(const QPixmap& pix, const QSize& screen);
};
