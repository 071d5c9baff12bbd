#pragma once
// The one reading of the NFC-e environment setting. The note's tpAmb, the Ambiente key of
// nfceconfig.ini and every service call take it from here, so that a note is never signed for
// one environment and sent to another. Only an explicit production setting means production:
// a slip in the setting must never issue real notes.

#include <QtGlobal>
#include <QVariant>

namespace lumivo::Funcoes_NFCe {

// The setting as stored (Tb_Configuracao_NFe.Ambiente, AmbienteNFCe): 1 is production.
inline constexpr qint16 AmbienteNFCeProducao = 1;
// tpAmb of the NF-e layout.
inline constexpr int TpAmbProducao = 1;
inline constexpr int TpAmbHomologacao = 2;

constexpr bool AmbienteProducao(qint16 ambiente) { return ambiente == AmbienteNFCeProducao; }

// A stored value: Null, text or anything but the number 1 is homologation.
inline bool AmbienteProducao(const QVariant& ambiente) {
    if (ambiente.isNull() || !ambiente.isValid())
        return false;
    bool ok = false;
    const int v = ambiente.toString().trimmed().toInt(&ok);
    return ok && v == AmbienteNFCeProducao;
}

constexpr int TpAmb(qint16 ambiente) { return AmbienteProducao(ambiente) ? TpAmbProducao : TpAmbHomologacao; }

} // namespace lumivo::Funcoes_NFCe
