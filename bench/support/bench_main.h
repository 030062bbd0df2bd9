#pragma once

// The main() of every benchmark program: the application lives on its stack, and fixtures that
// hold widgets, maps or engine objects are torn down before it goes, never by the exit handlers
// after Qt's own statics are gone.

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace kvz::bench {

// Runs at the end of main(), before the application is destroyed; the last added runs first.
void AtTeardown(std::function<void()> teardown);

// The folder of the shipped style libraries: beside the programs of the build, or the sources'.
QString ResourcesFolder();

// A fixture made on first use and torn down at the end of main().
template <class T, class... Args> T& Fixture(Args&&... args)
{
    static T* fixture = [&] {
        auto* made = new T(std::forward<Args>(args)...);
        AtTeardown([made] { delete made; });
        return made;
    }();
    return *fixture;
}

} // namespace kvz::bench
