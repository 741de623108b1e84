// Entry point. The command line is not wired up yet.
#include <cstdio>
int main() {
    std::puts("c ERROR the command line is not built yet");
    return 1;
}
