#pragma once
// One action at a time: while an action's labels let events run, a click that arrives meanwhile
// is dropped instead of running the action again inside the first.

namespace lumivo {

class Ocupado {
public:
    explicit Ocupado(bool& flag) : m_flag(flag), m_livre(!flag) { m_flag = true; }
    ~Ocupado() {
        if (m_livre)
            m_flag = false;
    }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;
    // False when another action was already running: the caller does nothing.
    bool livre() const { return m_livre; }

private:
    bool& m_flag;
    bool m_livre;
};

} // namespace lumivo
