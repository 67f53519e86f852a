// The program: until the game is built, it brings the engine up through the driver and down again.
#include <cstdio>

int main()
{
    std::printf("velmora: engine not built yet\n");
    return 0;
}
