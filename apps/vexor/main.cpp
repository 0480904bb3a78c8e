#include <cstdio>
int main() { std::puts("vexor: nothing yet"); return 0; }
