#pragma once
// Which local receipt rows are a sale in progress. The printer's status reading, the NFC-e and
// the sale's recovery all ask it, and the local file's index is built on it.

#include <QString>

namespace lumivo::CupomEmAndamento {

// The rows of Tb_Cupom that are a sale in progress: still valid and with no issued note (no
// protocol, not issued in contingency). On a fiscal printer a receipt with its total recorded
// is over on the device too. Issued notes waiting for the server copy are never among them.
// The local file's partial index IX_Cupom_EmAndamento (db/local/101_venda_local.sql, and
// AtualizaBDLocal for older files) holds exactly these rows and serves a query only while its
// terms are written as here: change them together.
inline QString condicao(bool nfce) {
    QString c = QStringLiteral("COALESCE(Status, 0) = 0 AND TRIM(COALESCE(Protocolo, '')) = '' "
                               "AND UPPER(TRIM(COALESCE(Ocorrencia, ''))) <> 'CONTINGENCIA'");
    if (!nfce)
        c += QStringLiteral(" AND Valor_Liquido IS NULL");
    return c;
}

} // namespace lumivo::CupomEmAndamento
