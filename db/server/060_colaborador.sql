-- Staff of the shop, kept by the back office: the access-controlled login and the authorisation
-- of guarded operations read the password and the permission columns (0 or 1; null is not granted).

CREATE TABLE Tb_Colaborador (
    ID_Colaborador INTEGER PRIMARY KEY,
    Nome VARCHAR(60),
    Senha VARCHAR(20),
    Funcao VARCHAR(30),
    bLumivo SMALLINT,
    bVenda_Lumivo SMALLINT,
    bInicio_Turno SMALLINT,
    bFim_Turno SMALLINT,
    bSangria SMALLINT,
    bFundoCaixa SMALLINT,
    bDesconto SMALLINT,
    bCancelamento SMALLINT,
    bFaturamento SMALLINT,
    bParametros SMALLINT,
    bWholesale SMALLINT
);
