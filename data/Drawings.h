#pragma once

#include <QImage>
#include <QString>

// Plan-like PNG pictures drawn with QPainter (needs a QGuiApplication for the
// lettering).
QImage floorPlan(const QString& title, int revision);
QImage elevation();
QImage companyLogo();
QImage estimateSketch();
QImage shelfLayout();
