#pragma once

namespace kwr::test {

// The body of every test program's main once it has chosen its Qt platform:
// the application, the console's settings, the test environment (the test
// cluster's, unless `withCluster` is false: every test skips), the tests.
int runTests(int argc, char** argv, bool withCluster = true);

}  // namespace kwr::test
