#include "practice/dataset_guards.h"

#include <QCursor>
#include <QGuiApplication>

CursoreClessidra::CursoreClessidra()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

CursoreClessidra::~CursoreClessidra()
{
    QGuiApplication::restoreOverrideCursor();
}
