#pragma once

#include "test_stores.h"

namespace salary::model::testing {

// Each runs one suite of store tests against one backend; the result is QTest's.
int runSchemaTests(Backend backend, int argc, char** argv);
int runReadTests(Backend backend, int argc, char** argv);
int runWriteTests(Backend backend, int argc, char** argv);
int runAccessTests(Backend backend, int argc, char** argv);
int runPositionTests(Backend backend, int argc, char** argv);
int runFindTests(Backend backend, int argc, char** argv);
int runLayoutTests(Backend backend, int argc, char** argv);

}  // namespace salary::model::testing
