#include "store_suites.h"

#include <QCoreApplication>

using namespace salary::model::testing;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        for (auto suite : {runSchemaTests, runLayoutTests, runReadTests, runWriteTests, runAccessTests,
                           runPositionTests, runFindTests}) {
            failures += suite(backend, argc, argv);
            // After a skip in initTestCase QTest runs nothing more in this process;
            // the first suite's skip has said why.
            if (!backendConfigured(backend))
                break;
        }
    }
    return failures == 0 ? 0 : 1;
}
