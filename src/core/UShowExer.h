#pragma once
// The year banner: "EXERCICE  " and the financial year, shown for a second when a
// document window opens (ShowExerciseBanner).
#include <QWidget>

class QLabel;

class TfrmShowExer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmShowExer(QWidget* parent = nullptr);
    QLabel* Panel1 = nullptr;
};
