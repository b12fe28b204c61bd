#pragma once
// Where the build put what the tests read and run. The paths live in one generated source
// (TestPaths.cpp in the build folder) rather than on every test's compile line, so a test's
// object is the same wherever the tree was checked out and the compiler cache can serve it.

#include <QString>

namespace TestPaths {

// tests/fixtures/NAME in the source tree.
QString fixture(const QString& name);
// A program of the build's bin folder: "tw-tool", "bench_engine", "tst_loader", …
QString program(const QString& name);
// The demo adventure the build made from examples/demo.yaml, and that text.
QString demo();
QString demoText();
// The file types that an installation gives the desktop (packaging/taleweave-mime.xml).
QString mimeTypes();
// The manual's pages in the source tree (docs/manual).
QString manual();
// The stand-in for the outside listing tool (tests/Tools/stub-descrivo.sh, made executable).
QString stubTool();

} // namespace TestPaths
