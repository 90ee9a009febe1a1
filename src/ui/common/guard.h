#pragma once

#include "data/common/apperror.h"
#include "ui/common/uiport.h"

#include <QObject>
#include <exception>
#include <new>
#include <utility>

// Runs a handler so that no exception unwinds through Qt's frames: a failure ends the handler
// where it happened and reaches the error display with its own text.
template <class F> void guarded(F&& f) noexcept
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

namespace guard_detail {
// A wrapper taking exactly the handler's parameters, so that Qt matches it against the signal as
// it would match the handler itself.
template <class F, class R, class C, class... A> auto wrap(F f, R (C::*)(A...) const)
{
    return [f](A... a) { guarded([&] { f(std::forward<A>(a)...); }); };
}
template <class F, class R, class C, class... A> auto wrap(F f, R (C::*)(A...))
{
    return [f](A... a) mutable { guarded([&] { f(std::forward<A>(a)...); }); };
}
} // namespace guard_detail

// connect() with the handler (a lambda) wrapped in guarded().
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, F f)
{
    return QObject::connect(sender, signal, context, guard_detail::wrap(f, &F::operator()));
}
