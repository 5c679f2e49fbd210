-- Demo master data: each list holds an inactive row, names with diacritics
-- and one with an apostrophe.

INSERT INTO zona (zona, discontinued) VALUES
    ('Nord', false), ('Sud', false), ('Vest', false), ('Centru', false), ('Zona veche', true);

INSERT INTO judet (judet, zona, cod_judet, cod_postal_judet, cod_numeric_judet, reges_cod_judet, discontinued) VALUES
    ('B',                'Sud',    'B',  '01', '40', 'RO-B',  false),
    ('PH',               'Sud',    'PH', '10', '29', 'RO-PH', false),
    ('Cluj',             'Nord',   'CJ', '40', '12', 'RO-CJ', false),
    ('Bistrița-Năsăud',  'Nord',   'BN', '42', '06', 'RO-BN', false),
    ('Argeș',            'Sud',    'AG', '11', '03', 'RO-AG', false),
    ('Timiș',            'Vest',   'TM', '30', '35', 'RO-TM', false),
    ('Județ vechi', 'Centru', 'XX', '99', '99', NULL,    true);

INSERT INTO strada (localit, strada) VALUES
    ('Bucuresti', 'Calea Victoriei'),
    ('Bucuresti', 'Strada Ștefan cel Mare'),
    ('Ploiesti',  'Bulevardul Republicii');

INSERT INTO tara (tara, da_nu_ue, den_tara, tara_2, cod_tara, discontinued) VALUES
    ('ROU', true,  'România',        'RO', 642, false),
    ('DEU', true,  'Germania',       'DE', 276, false),
    ('HUN', true,  'Ungaria',        'HU', 348, false),
    ('MDA', false, 'Republica Moldova', 'MD', 498, false),
    ('CIV', false, 'Côte d''Ivoire', 'CI', 384, false),
    ('YUG', false, 'Iugoslavia',     'YU', 891, true);

INSERT INTO localitate_judet_tara (localitate, judet, cod_postal_localitate, cod_iso_tara) VALUES
    ('Bucuresti',      'B',               '010011', 'RO'),
    ('Ploiesti',       'PH',              '100001', 'RO'),
    ('Cluj-Napoca',    'CLUJ',            '400001', 'RO'),
    ('Bistrița',       'Bistrița-Năsăud', '420001', 'RO'),
    ('Pitești',        'Argeș',           '110001', 'RO'),
    ('Localitate veche', 'Județ vechi', '999999', 'RO');

INSERT INTO moneda (moneda, den_moneda, lim_sup_reg_inc_pl, discontinued) VALUES
    ('Lei', 'Leu românesc',       0.05, false),
    ('EUR', 'Euro',               0.01, false),
    ('USD', 'Dolar american',     0.01, false),
    ('GBP', 'Liră sterlină',      0.01, false),
    ('CHF', 'Franc elvețian',     0.01, true);

INSERT INTO curs (data_curs, moneda, curs_bnr, curs_vinzare, curs_vama, curs_contabil) VALUES
    ('2024-01-03', 'EUR', 4.9701, 4.9800, 4.9701, 4.9701),
    ('2024-01-04', 'EUR', 4.9708, 4.9810, 4.9708, 4.9708),
    ('2024-01-03', 'USD', 4.5391, 4.5500, 4.5391, 4.5391);

-- what the server "received" from the bank: HUF is no currency of ours
INSERT INTO curs_bnr_primit (data_curs, moneda, curs_bnr) VALUES
    ('2024-01-05', 'EUR', 4.9712),
    ('2024-01-05', 'USD', 4.5366),
    ('2024-01-05', 'GBP', 5.7688),
    ('2024-01-05', 'CHF', 5.3490),
    ('2024-01-05', 'HUF', 1.3010),
    ('2024-01-08', 'EUR', 4.9719);

INSERT INTO banca_centrala (banca_centrala, conta_banca_centrala, format_export_op) VALUES
    ('Banca Transilvania', 'BT', 'BT'),
    ('BRD - Groupe Société Générale', 'BRD', 'BRD'),
    ('Trezoreria Statului', 'TREZ', 'TREZ');

INSERT INTO banca (banca, da_nu_trezorerie, banca_centrala, localit, swift, cod_bic, cod_bnr, discontinued) VALUES
    ('BT București',            false, 'Banca Transilvania', 'Bucuresti', 'BTRLRO22', 'BTRLRO22', 'BTRL', false),
    ('BRD Ploiești',            false, 'BRD - Groupe Société Générale', 'Ploiesti', 'BRDEROBU', 'BRDEROBU', 'BRDE', false),
    ('Trezoreria Operativă',    true,  'Trezoreria Statului', 'Bucuresti', NULL, 'TREZROBU', 'TREZ', false),
    ('Banca d''Economii',       false, NULL, 'Ploiesti', NULL, NULL, NULL, false),
    ('Banca Dacia Felix',       false, NULL, 'Bucuresti', NULL, NULL, NULL, true);

INSERT INTO conta (conts, conta, moneda, den_conta, gr_chelt_ven_postc, proc_deductibilitate, discontinued) VALUES
    ('371',  '371.01',  'Lei', 'Mărfuri',                                 NULL,                   NULL, false),
    ('401',  '401.01',  'Lei', 'Furnizori interni',                       NULL,                   NULL, false),
    ('401',  '401.02',  'EUR', 'Furnizori externi',                       NULL,                   NULL, false),
    ('4011', '4011.01', 'EUR', 'Furnizori d''import',                     NULL,                   NULL, false),
    ('411',  '411.01',  'Lei', 'Clienți interni',                         NULL,                   NULL, false),
    ('411',  '411.02',  'EUR', 'Clienți externi',                         NULL,                   NULL, false),
    ('411',  '411.03',  'USD', 'Clienți în dolari',                       NULL,                   NULL, false),
    ('411',  '411.99',  'EUR', 'Clienți externi vechi',                   NULL,                   NULL, true),
    ('4111', '4111.01', 'EUR', 'Clienți intracomunitari',                 NULL,                   NULL, false),
    ('5121', '5121.01', 'Lei', 'Conturi la bănci în lei',                 NULL,                   NULL, false),
    ('5124', '5124.01', 'EUR', 'Conturi la bănci în valută',              NULL,                   NULL, false),
    ('607',  '607.01',  'Lei', 'Cheltuieli privind mărfurile',            'Cheltuieli marfa',     100,  false),
    ('623',  '623.01',  'Lei', 'Cheltuieli de protocol',                  'Protocol',             50,   false),
    ('707',  '707.01',  'Lei', 'Venituri din vânzarea mărfurilor',        'Venituri marfa',       NULL, false);

INSERT INTO jurnal (jurnal, den_jurnal, discontinued) VALUES
    ('JV', 'Jurnal de vânzări',   false),
    ('JC', 'Jurnal de cumpărări', false),
    ('JB', 'Jurnal de bancă',     false),
    ('JX', 'Jurnal vechi',        true);

INSERT INTO tip_cont_banca (tip_cont_banca, discontinued) VALUES
    ('CURENT', false), ('DEPOZIT', false), ('CARD', false), ('VECHI', true);

INSERT INTO gr_art_contare (gr_art_contare, conts_cump, conta_cump, conts_chelt, conta_chelt, conts_vanz, conta_vanz,
                            da_nu_stocabil, da_nu_produs) VALUES
    ('Mărfuri',           '371', '371.01', '607', '607.01', '707', '707.01', true,  false),
    ('Servicii d''import', '401', '401.02', '623', '623.01', '707', '707.01', false, false);

INSERT INTO gr_chelt_ven_postc (gr_chelt_ven_postc, gr_chelt_ven_postc_sup, da_nu_chelt_postc, activitate,
                                proc_deductibilitate, detalii_gr_chelt_ven_postc, ordonare, discontinued) VALUES
    ('Cheltuieli',       NULL,         true,  'Comerț',  NULL, 'Toate cheltuielile',          1, false),
    ('Venituri',         NULL,         false, 'Comerț',  NULL, 'Toate veniturile',            2, false),
    ('Cheltuieli marfa', 'Cheltuieli', true,  'Comerț',  100,  'Mărfuri vândute',             3, false),
    ('Protocol',         'Cheltuieli', true,  'Comerț',  50,   'Protocol și reprezentare',    4, false),
    ('Venituri marfa',   'Venituri',   false, 'Comerț',  NULL, 'Vânzări d''mărfuri',          5, false),
    ('Grupa veche',      NULL,         true,  NULL,      NULL, NULL,                          9, true);
