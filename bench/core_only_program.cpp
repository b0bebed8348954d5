#include <QCoreApplication>

#include <cstdio>

// The floor for the program's start: a Qt Core application that prints one line.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::puts("Usage: core_only_program");
    return 0;
}
