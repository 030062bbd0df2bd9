#pragma once

// Stand-ins for two routines of common/ (LastError, RandomDigits) until they are on main;
// removed at the merge that brings them.

#include <QRandomGenerator>
#include <QString>

namespace project::bridge {

inline QString& LastError()
{
    static QString text;
    return text;
}

inline QString RandomDigits(int n)
{
    QString digits;
    for (int i = 0; i < n; ++i)
        digits.append(QChar(u'0' + QRandomGenerator::global()->bounded(10)));
    return digits;
}

} // namespace project::bridge
