#pragma once
// The sale screen. Loaded hidden at start-up; it owns the on-screen receipt and its two
// receipt cursors.

#include "base/Contexto.h"

#include <QWidget>

namespace lumivo {

class frmVendaItem : public QWidget {
    Q_OBJECT
public:
    explicit frmVendaItem(Contexto& ctx, QWidget* pai = nullptr);
    CursoresVendaItem& cursores() { return m_cursores; }

private:
    Contexto& m_ctx;
    CursoresVendaItem m_cursores;
};

} // namespace lumivo
