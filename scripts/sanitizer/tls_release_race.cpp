// The shape of a ThreadSanitizer report that no data of the program is behind:
// joined threads that use a thread-local of a library loaded at run time, and
// detached threads that end later. glibc frees a joined thread's thread-local
// block when it drops the thread's cached stack, on whichever thread ends next,
// under a lock the sanitizer does not see. Built twice by tls_release_race.sh:
// with TLS_MODULE as the library, without it as the program.
#ifdef TLS_MODULE

thread_local long uses = 0;
extern "C" long count_use() { return ++uses; }

#else

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

void* end_later(void*) {
    usleep(3000);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto count_use = reinterpret_cast<long (*)()>(dlsym(library, "count_use"));
    for (int round = 0; round < 300; ++round) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t detached;
        pthread_create(&detached, &attributes, end_later, nullptr);
        pthread_attr_destroy(&attributes);
        std::vector<std::thread> stages;
        for (int i = 0; i < 4; ++i) stages.emplace_back([count_use] { count_use(); });
        for (std::thread& stage : stages) stage.join();
        usleep(6000);
    }
    std::puts("no report");
    return 0;
}

#endif
