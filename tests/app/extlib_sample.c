/* A library bound by name in the tests of the lazy library binding. */
#if defined(_WIN32)
#define SAMPLE_EXPORT __declspec(dllexport)
#else
#define SAMPLE_EXPORT __attribute__((visibility("default")))
#endif

SAMPLE_EXPORT int quorlin_test_twice(int n)
{
    return 2 * n;
}
