// A child program for the handle-inheritance test: it lives until its standard input closes,
// so whatever handles it inherited stay open exactly as long as the test wants.
#include <windows.h>

int main()
{
    char byte;
    DWORD n = 0;
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    while (::ReadFile(in, &byte, 1, &n, nullptr) && n > 0) {}
    return 0;
}
