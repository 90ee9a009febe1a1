#pragma once

#include "app/uiport.h"
#include "store/apperror.h"

#include <QObject>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

// Runs a handler so that no exception unwinds through Qt's frames: a failure ends the handler
// where it happened and reaches the error display with its own text.
template <class F>
void guarded(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (const AppError& e) {
        ui().error(nullptr, e.text());
    } catch (const std::bad_alloc&) {
        ui().error(nullptr, QStringLiteral("حافظه کافی نیست."));
    } catch (const std::exception& e) {
        ui().error(nullptr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ui().error(nullptr, QStringLiteral("خطای ناشناخته"));
    }
}

// connect() with the handler wrapped in guarded().
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, F f)
{
    return QObject::connect(sender, signal, context, [f](auto&&... args) {
        guarded([&] {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f(); // a handler that takes none of the signal's arguments
        });
    });
}
