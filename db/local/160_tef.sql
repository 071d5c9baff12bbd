-- Card-payment client settings of the terminal. The time limit of a TEF manager's activation is
-- in milliseconds; the manager programs are command lines whose first word is the program, a
-- Windows path mapped under the configured root. A missing row means the same default.
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('TefLimiteAtivacao', '5000', 'TEF: ESPERA DA ATIVACAO DO GERENCIADOR (MS)');
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('TefProgramaPadrao', 'C:\tef_dial\tef_dial.exe', 'TEF: PROGRAMA DO GERENCIADOR PADRAO');
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('TefProgramaHiper', 'C:\HiperTEF\HiperTEF.exe', 'TEF: PROGRAMA DO GERENCIADOR HIPERCARD');
