#include "sale/ui/frmVendaItem.h"

namespace lumivo {

frmVendaItem::frmVendaItem(Contexto& ctx, QWidget* pai) : QWidget(pai), m_ctx(ctx) {
    setObjectName(QStringLiteral("frmVendaItem"));
    m_ctx.vendaItem = &m_cursores;
    resize(1024, 768);
}

} // namespace lumivo
