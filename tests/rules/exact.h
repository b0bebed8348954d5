#pragma once

// QCOMPARE takes doubles as equal within a relative 1e-12; amounts here must be
// equal to the last bit, as the store would keep them.

#include <QByteArray>
#include <QtTest>

namespace salary::rules::testing {

inline QByteArray ActualAndExpected(double actual, double expected)
{
    return "actual " + QByteArray::number(actual, 'g', 17) + ", expected " + QByteArray::number(expected, 'g', 17);
}

}  // namespace salary::rules::testing

#define COMPARE_EXACTLY(actual, expected)                                                            \
    QVERIFY2(static_cast<double>(actual) == static_cast<double>(expected),                           \
             salary::rules::testing::ActualAndExpected(static_cast<double>(actual), static_cast<double>(expected)).constData())
