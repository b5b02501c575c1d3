/*
 * Shows one picture at its natural size in a scrolling window that SetPicture fits to the picture
 * and centres on the screen.
 */
#include "masterdata/UImage.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TfrmImage::TfrmImage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImage"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    xImage = new QLabel;
    xImage->setObjectName(QStringLiteral("xImage"));
    scroll->setWidget(xImage);
    lay->addWidget(scroll);
    resize(640, 480);
}

void TfrmImage::SetPicture(const QPixmap& pix, const QSize& screen) {
    xImage->setPixmap(pix);
    xImage->resize(pix.size());
    int w = 640, h = 480;
    if (pix.height() < h) h = pix.height() + 40;
    if (pix.width() < w) w = pix.width() + (pix.height() < h ? 13 : 30);
    if (pix.width() > screen.width() || pix.height() > screen.height()) {
        h = screen.height() - 80;
        const double ratio = std::round(double(pix.width()) / pix.height() * 10000) / 10000;
        w = int(h * ratio);
        // Lowers the height until the width fits as well: a 2000x1000 picture on a 1000x800 screen
        // starts at 1440x720 and ends at 940x470. The test on h stops the loop for extremely wide
        // pictures.
        while (w > screen.width() - 60 && h > 1) {
            --h;
            w = int(h * ratio);
        }
    }
    resize(w, h);
    move((screen.width() - w) / 2, (screen.height() - h) / 2);
}
