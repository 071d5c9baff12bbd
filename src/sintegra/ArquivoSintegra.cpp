/*
 * Assembles the monthly Sintegra text file from the company's data and a set of record writers.
 * The run works on a trimmed snapshot of the company and refuses a CNPJ without digits before it
 * opens any output. It then writes records 10 and 11, runs the requested writers in ascending type
 * and closes with record 90. The writers share one execution context with the open file, the
 * period, the options and the counters. Record 90 is computed from those counters, so it has to
 * come after the last writer. Once the output object exists, every failure takes one path that
 * discards it and hands back a message.
 */
#include "sintegra/ArquivoSintegra.h"

#include "base/Contexto.h"
#include "base/Variaveis_Globais.h"
#include "sintegra/LeiauteSintegra.h"
#include "sintegra/Registro50_54.h"
#include "sintegra/Registro60.h"
#include "sintegra/Registro61.h"
#include "sintegra/Registro74_75.h"

#include <QDir>

#include <algorithm>

namespace lumivo::Sintegra {

using ArquivoFiscal::Assinatura;
using ArquivoFiscal::Codificacao;
using ArquivoFiscal::EscritorArquivoFiscal;
using ArquivoFiscal::OrigemPeriodo;
using ArquivoFiscal::Valor;
using ArquivoFiscal::semPontuacao;

namespace {

// Nine pairs of 10 characters take 90 of the 95 positions in the totals field of kRegistro90; a
// tenth would not fit.
constexpr int kParesPorLinha = 9;

// A numeric field of records 10 and 11: the digits of the stored text, or zeros.
Valor digitos(const QString& texto) {
    const QString d = soDigitos(texto);
    if (d.isEmpty())
        return std::monostate{};
    return d;
}

// The widths are minimums: par(50, 12) gives "5000000012", while a count above 99999999 would
// lengthen its pair and shift the ones after it.
QString par(int tipo, qint64 n) {
    return QStringLiteral("%1%2").arg(tipo, 2, 10, QLatin1Char('0')).arg(n, 8, 10, QLatin1Char('0'));
}

} // namespace

EmpresaSintegra EmpresaSintegra::de(const EstadoGlobal& g) {
    EmpresaSintegra e;
    e.cnpj = g.EmitenteCNPJ.trimmed();
    e.ie = g.EmitenteIE.trimmed();
    e.razaoSocial = g.EmitenteRazaoSocial.trimmed();
    e.cidade = g.EmitenteCidade.trimmed();
    e.uf = g.EmitenteUF.trimmed();
    e.fax = g.EmitenteFax.trimmed();
    e.endereco = g.EmitenteEndereco.trimmed();
    e.numero = g.EmitenteNumero.trimmed();
    e.complemento = g.EmitenteComplemento.trimmed();
    e.bairro = g.EmitenteBairro.trimmed();
    e.cep = g.EmitenteCEP.trimmed();
    e.responsavel = g.EmitenteResponsavel.trimmed();
    e.fone = g.EmitenteFone.trimmed();
    return e;
}

QString EmpresaSintegra::recusa() const {
    if (soDigitos(cnpj).isEmpty())
        return QStringLiteral("Erro CNPJ do Estabelecimento Campo (02) Registro 10\r\nFavor Verificar Parametros Cliente!");
    return {};
}

QString nomeArquivoSintegra(const QDate& inicio) { return inicio.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".TXT"); }

std::vector<QString> totaisRegistro90(const ContadoresSintegra& contadores) {
    const auto presentes = contadores.presentes();
    const qsizetype pares = static_cast<qsizetype>(presentes.size()) + 1; // and "99"
    // Division rounded up: 9 types present plus "99" make 10 pairs, and (10 + 8) / 9 gives 2
    // lines. This is worked out before any pair is built because the "99" total must already
    // include these lines.
    const qsizetype linhas90 = (pares + kParesPorLinha - 1) / kParesPorLinha;
    qint64 total = 2 + linhas90; // 10, 11 and the 90 lines
    QStringList todos;
    for (const auto& [tipo, n] : presentes) {
        total += n;
        todos << par(tipo, n);
    }
    todos << par(99, total);
    std::vector<QString> linhas;
    for (qsizetype i = 0; i < todos.size(); i += kParesPorLinha)
        linhas.push_back(todos.mid(i, kParesPorLinha).join(QString()));
    return linhas;
}

std::vector<std::unique_ptr<RegistrosSintegra>> escritoresSintegra() {
    std::vector<std::unique_ptr<RegistrosSintegra>> e;
    e.push_back(std::make_unique<Registro60>());
    e.push_back(std::make_unique<Registro61>());
    e.push_back(std::make_unique<Registro50>());
    e.push_back(std::make_unique<Registro54>());
    e.push_back(std::make_unique<Registro74>());
    e.push_back(std::make_unique<Registro75>());
    return e;
}

ResultadoSintegra geraArquivoSintegra(Contexto& ctx, const PeriodoSintegra& periodo, const OpcoesSintegra& opcoes,
                                      const OrigemPeriodo& origem,
                                      std::vector<std::unique_ptr<RegistrosSintegra>>& escritores,
                                      const std::function<void(const QString&)>& progresso) {
    ResultadoSintegra r;
    r.caminho = QDir(ctx.amb->pastaPrograma).filePath(nomeArquivoSintegra(periodo.DataInicial));
    const EmpresaSintegra emp = EmpresaSintegra::de(*ctx.g);
    const Valor cnpj = digitos(emp.cnpj);
    const QString ie = semPontuacao(emp.ie);
    if (r.erro = emp.recusa(); !r.erro.isEmpty())
        return r;

    EscritorArquivoFiscal arq(r.caminho, Codificacao::Ascii);
    // Returns a copy of r as it stands, so a failed run still tells the caller the intended path
    // and the counters, with gerado left false.
    const auto falha = [&](const QString& erro) {
        arq.descartar();
        r.erro = erro;
        return r;
    };
    if (!arq.abrir())
        return falha(arq.erro());
    if (!arq.escrever(kRegistro10, {QStringLiteral("10"), cnpj, ie, emp.razaoSocial, emp.cidade, emp.uf,
                                    digitos(emp.fax), periodo.DataInicial, periodo.DataFinal, QStringLiteral("3"),
                                    QStringLiteral("3"), QStringLiteral("1")}) ||
        !arq.escrever(kRegistro11, {QStringLiteral("11"), emp.endereco, digitos(emp.numero), emp.complemento,
                                    emp.bairro, digitos(emp.cep), emp.responsavel, digitos(emp.fone)}))
        return falha(arq.erro());

    // This reorders the caller's own vector. Being stable, it keeps writers of equal type in the
    // order they were given.
    std::stable_sort(escritores.begin(), escritores.end(),
                     [](const auto& a, const auto& b) { return a->tipo() < b->tipo(); });
    ExecucaoSintegra e{ctx, arq, periodo, opcoes, r.contadores, origem, progresso, {}};
    for (const auto& escritor : escritores) {
        if (!escritor->pedido(opcoes))
            continue;
        const ResultadoRegistros res = escritor->escrever(e);
        // A writer that fails without a message of its own is reported with the file's error.
        if (!res.ok)
            return falha(res.mensagem.isEmpty() ? arq.erro() : res.mensagem);
    }

    const std::vector<QString> totais = totaisRegistro90(r.contadores);
    // Each 90 line carries the number of 90 lines, so the whole list has to be built before the
    // first one is written. That field is one digit wide.
    for (const QString& t : totais)
        if (!arq.escrever(kRegistro90, {QStringLiteral("90"), cnpj, ie, t, static_cast<qint64>(totais.size())}))
            return falha(arq.erro());
    if (!arq.concluir(&ctx, Assinatura::Nenhuma))
        return falha(arq.erro());
    r.gerado = true;
    return r;
}

} // namespace lumivo::Sintegra
