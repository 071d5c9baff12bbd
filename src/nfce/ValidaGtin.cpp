// Whether a product code may go out as the item's GTIN: a registered GS1 prefix and the right
// check digit. Anything else goes out "SEM GTIN" rather than stopping the sale.

#include "nfce/MontaNFCe.h"

#include "base/Contexto.h"
#include "nfce/CupomLocal.h"

namespace lumivo::Funcoes_NFCe {

namespace {

const QString ConsultaPrefixo = QStringLiteral("SELECT Prefixo FROM Tb_PrefixoGtin WHERE Prefixo = :prefixo");

// The GS1 check digit: weights 3 and 1 alternating from the digit next to the check digit.
bool digitoConfere(const QString& codigo) {
    const QString par = codigo.size() % 2 ? QLatin1Char('0') + codigo : codigo;
    const qsizetype n = par.size();
    int s1 = 0, s3 = 0;
    for (qsizetype i = 1; i < n; ++i) {
        const int d = par[i - 1].digitValue();
        (i % 2 == 0 ? s1 : s3) += d;
    }
    return (10 - (s1 + 3 * s3) % 10) % 10 == par[n - 1].digitValue();
}

} // namespace

bool Valida_GTIN(Contexto& ctx, const QString& codigo, QString* erro, PrefixosGtin* lidos) {
    if (codigo.size() < 12 || codigo.size() > 14)
        return false;
    for (const QChar c : codigo)
        if (c < u'0' || c > u'9')
            return false;
    const QString tresPrimeiros = codigo.left(3);
    if (lidos) {
        if (const auto it = lidos->constFind(tresPrimeiros); it != lidos->constEnd())
            return *it && digitoConfere(codigo);
    }
    const Parametros prefixo{{QStringLiteral(":prefixo"), tresPrimeiros}};

    // The shop's table when the server answers; the copy that comes with the program otherwise.
    Cursor& servidor = ctx.form2->Ado_PrefixoGtin;
    bool registrado = false;
    if (servidor.fonte().ehServidor() && servidor.abrir(ConsultaPrefixo, prefixo)) {
        registrado = !servidor.vazio();
    } else {
        Cursor& local = ctx.form2->Ado_PrefixoGtinLocal;
        const FonteDados arquivo = cupom_local::arquivoLocal(ctx);
        if (local.fonte().nomeConexao() != arquivo.nomeConexao())
            local.apontar(arquivo);
        if (!local.abrir(ConsultaPrefixo, prefixo)) {
            if (erro)
                *erro = QStringLiteral("Erro ao ler os prefixos GTIN: ") + local.erro().descricao;
            return false;
        }
        registrado = !local.vazio();
    }
    if (lidos)
        lidos->insert(tresPrimeiros, registrado);
    return registrado && digitoConfere(codigo);
}

} // namespace lumivo::Funcoes_NFCe
