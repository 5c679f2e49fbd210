INSERT INTO schema_name (schema_name, firma, sediu, holding_name, grup, da_nu_multi_firma,
                         discontinued, ip_adr, ip_adr_interna) VALUES
    ('kwr1',    'KWR Demo SRL',    'Bucuresti', 'KWR Holding', 'Comert',   false, false, 'db.example.com', '10.0.0.5'),
    ('kwr_est', 'KWR Est SRL',     'Iasi',      'KWR Holding', 'Comert',   true,  false, 'est.example.com', '10.0.1.5'),
    ('kwr_old', 'KWR Arhiva SRL',  'Cluj',      NULL,          'Productie', false, true, NULL,              '10.0.2.5');
