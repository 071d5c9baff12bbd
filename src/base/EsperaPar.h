#pragma once
// A wait on a peer (the tax authority, the mail server, a host that answers a ping) runs on a
// worker thread while the window thread keeps its event loop: the screen repaints and shows its
// wait banner and timers go on, while the program's own keys and clicks are held (a block in the
// manner of BloqueioEntrada) and taken after the answer, as with the event loop stopped. Only
// the network exchange goes to the worker: database connections belong to the thread that
// opened them, so what reads or writes a table stays on the caller's side, before and after.

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace lumivo::EsperaPar {

// Runs `trabalho` on the worker and waits for it with the events running; an exception it
// throws is thrown here. Without an application object, or when called off the window thread,
// it runs in place.
void executa(const std::function<void()>& trabalho);

// The same, handing back what `f` answers.
template <class F>
auto aguarda(F&& f) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        executa([&f] { f(); });
    } else {
        std::optional<R> r;
        executa([&f, &r] { r.emplace(f()); });
        return std::move(*r);
    }
}

// True while the window thread waits on a peer.
bool esperando();

// True on the worker that stays from one wait to the next (not on one taken for a wait begun
// during another, which ends when idle): what it keeps per thread serves its next wait.
bool noTrabalhadorFixo();

} // namespace lumivo::EsperaPar
