/*
 * Takes the NFC-e counter from the first Tb_ECF row of the local file, advances it by one and
 * leaves the number taken in NumeroNFCe. The read and the update share one transaction, and
 * NumeroNFCe is written after the commit, so a refused or failed call leaves it as it was.
 */
#include "base/NumeracaoNFCe.h"

#include "base/Contexto.h"
#include "base/Cursor.h"

namespace lumivo::Funcoes_Genericas {

ResultadoOperacao ProximoNumeroNFCe(Contexto& ctx) {
    Cursor ecf(QStringLiteral("Tb_ECF"));
    ecf.apontar(FonteDados::local(ctx.amb->pastaPrograma));
    const auto erro = [&ecf] {
        return ResultadoOperacao::recusa(QStringLiteral("Erro ao gravar a numeração da NFC-e: ") +
                                         ecf.erro().descricao);
    };
    // Read and advance in one transaction, so that a number is never handed out twice.
    Transacao t(ecf.banco());
    if (!t.iniciada() || !ecf.abrir(QStringLiteral("SELECT ID_ECF, nNFCe FROM Tb_ECF ORDER BY ID_ECF")))
        return erro();
    if (ecf.vazio())
        return ResultadoOperacao::recusa(QStringLiteral("ECF não cadastrado: NFC-e sem numeração!"));
    ecf.primeiro();
    const QVariant lido = ecf.campo(QStringLiteral("nNFCe"));
    const qint64 contador = lido.isNull() ? 0 : lido.toLongLong();
    // Null and 0 both give the note number 1, and the row then holds 2.
    const qint64 numero = contador == 0 ? 1 : contador;
    // 999999999 is still given out; the row then holds 1000000000 and the next call is refused
    // here.
    if (numero < 1 || numero > MaiorNumeroNFCe)
        return ResultadoOperacao::recusa(
            QStringLiteral("Numeração da NFC-e inválida (%1): NFC-e não emitida!").arg(contador));
    const int linhas = ecf.executar(QStringLiteral("UPDATE Tb_ECF SET nNFCe = :proximo WHERE ID_ECF = :id"),
                                    {{QStringLiteral(":proximo"), numero + 1},
                                     {QStringLiteral(":id"), ecf.campo(QStringLiteral("ID_ECF"))}});
    if (linhas != 1 || !t.commit())
        return erro();
    ctx.g->NumeroNFCe = static_cast<double>(numero);
    return ResultadoOperacao::feito();
}

} // namespace lumivo::Funcoes_Genericas
