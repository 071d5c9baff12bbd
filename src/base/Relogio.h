#pragma once
// The clock is an ambient service that tests replace: logic takes "now" from here.

#include <QDateTime>

namespace lumivo {

class Relogio {
public:
    virtual ~Relogio() = default;
    virtual QDateTime agora() const { return QDateTime::currentDateTime(); }
    QDate hoje() const { return agora().date(); }
};

class RelogioFixo : public Relogio {
public:
    explicit RelogioFixo(QDateTime t) : m_t(std::move(t)) {}
    QDateTime agora() const override { return m_t; }
    void definir(const QDateTime& t) { m_t = t; }

private:
    QDateTime m_t;
};

} // namespace lumivo
