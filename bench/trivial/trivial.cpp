// A trivial C++ program built with the same flags: the baseline for the tool's start-up.
#include <iostream>

int main() {
    std::cout << "trivial\n";
    return 0;
}
